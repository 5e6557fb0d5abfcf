#pragma once

// The small chart, journal and log the batch and everyday-form tests run their statements
// on: six accounts, five movements of two months.

namespace testsupport {

inline const char *const kSchema =
    R"(CREATE TABLE CUENTAS (CODIGO varchar(15) NOT NULL PRIMARY KEY,
    DESCRIPCION varchar(50) NULL, SALDO money NULL, NIVEL int NULL)
GO
CREATE TABLE MOVS (ID int IDENTITY(1,1) NOT NULL PRIMARY KEY, CUENTA varchar(15) NOT NULL,
    FECHA datetime NOT NULL, IMPORTE money NOT NULL)
GO
CREATE TABLE LOG (ID int IDENTITY(1,1) NOT NULL PRIMARY KEY, TEXTO varchar(20) NULL)
GO
INSERT INTO CUENTAS (CODIGO, DESCRIPCION, SALDO, NIVEL) VALUES ('1', 'Activo', 0, 1),
    ('11', 'Caja', 0, 2), ('12', 'Bancos', 0, 2), ('2', 'Pasivo', 0, 1),
    ('21', 'Proveedores', 0, 2), ('3', 'Resultados', 0, 1)
GO
INSERT INTO MOVS (CUENTA, FECHA, IMPORTE) VALUES ('11', '20240105', 100),
    ('11', '20240210', 50.5), ('12', '20240115', 200), ('21', '20240301', -75.25),
    ('12', '20240220', 10)
)";

} // namespace testsupport
