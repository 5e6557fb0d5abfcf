-- Statistics database "QV_ESTADISTICAS" of the suite: its own settings table, holding
-- "TimeOut" (group "BaseDeDatos") and "THEME".
-- SQL Server dialect, statements separated by GO; stored forms as in the company schema
-- (datetime as 'YYYY-MM-DDTHH:MM:SS', bit as 0/1).

CREATE TABLE TA_CONFIGURACION (
    CLAVE varchar(50) NOT NULL,
    VALOR varchar(255) NULL,
    ValorAux varchar(2000) NULL,
    Grupo varchar(30) NULL,
    PoliticaNegocio bit NULL,
    CONSTRAINT PK_TA_CONFIGURACION PRIMARY KEY (CLAVE)
)
GO
