-- Company database of the chart-of-accounts program.
--
-- Written in SQL Server's dialect; statements are separated by lines holding only GO.
-- On the embedded engine the database layer translates each statement and keeps the
-- declared types, so widths and text comparison behave as on SQL Server.
--
-- Stored forms on the embedded engine:
--   datetime      text 'YYYY-MM-DDTHH:MM:SS'
--   bit           0 or 1
--   money/numeric an exact decimal (a short binary form naming its digits, rounded to
--                 the column's scale when written; see src/ado/TsqlDecimal.h)
-- Codes that the programs store right-aligned (voucher types, cost centres, cash desks,
-- business units, points of sale) are char(4) holding the code padded with blanks on
-- the left, e.g. '  FA'.
--
-- Account codes are stored without separators, at most 15 characters; their level
-- widths are the DIGITOS_ keys of TA_CONFIGURACION.

-- Settings: one row per key.
CREATE TABLE TA_CONFIGURACION (
    CLAVE varchar(50) NOT NULL,
    VALOR varchar(255) NULL,
    ValorAux varchar(2000) NULL,
    Grupo varchar(30) NULL,
    PoliticaNegocio bit NULL,
    CONSTRAINT PK_TA_CONFIGURACION PRIMARY KEY (CLAVE)
)
GO

-- Account master.
CREATE TABLE PLANOR (
    CODIGO varchar(15) NOT NULL,
    DESCRIPCION varchar(500) NULL,
    CODIGOOPCIONAL varchar(15) NULL,
    CuentaPrincipal varchar(15) NULL,
    CodTarjeta_ConcAuto varchar(15) NULL,
    TITULO bit NOT NULL DEFAULT 0,
    AJUSTE bit NULL DEFAULT 0,
    INDICE tinyint NULL DEFAULT 0,
    BLOQUEO bit NULL DEFAULT 0,
    dv tinyint NULL DEFAULT 0,
    BIENES bit NULL DEFAULT 0,
    DADA_DE_BAJA bit NOT NULL DEFAULT 0,
    LIBRO_IVA_COMPRAS bit NULL DEFAULT 0,
    LIBRO_IVA_VENTAS bit NULL DEFAULT 0,
    PideVencimiento bit NULL DEFAULT 0,
    MedioDePago varchar(2) NULL,
    NoPideDatosTarjeta bit NULL DEFAULT 0,
    TipoVista varchar(2) NULL,
    UsaCCostos bit NULL DEFAULT 0,
    CajayBanco bit NULL DEFAULT 0,
    Moneda char(4) NULL,
    CODIGO_DEPREC_ACUMULADA varchar(15) NULL,
    Manual text NULL,
    Manual_Haber text NULL,
    P_CodigoAFIP varchar(10) NULL,
    P_Observaciones varchar(100) NULL,
    CONSTRAINT PK_PLANOR PRIMARY KEY (CODIGO)
)
GO

-- The tree, lists and rules read active accounts in code order.
CREATE INDEX IX_PLANOR_BAJA_CODIGO ON PLANOR (DADA_DE_BAJA, CODIGO)
GO

CREATE INDEX IX_PLANOR_CODIGOOPCIONAL ON PLANOR (CODIGOOPCIONAL)
GO

-- Additional data of an account.
CREATE TABLE PLANORADIC (
    CODIGO varchar(15) NOT NULL,
    CONTACTO varchar(30) NULL,
    CALLE varchar(30) NULL,
    NUMERO varchar(6) NULL,
    PISO varchar(2) NULL,
    DEPARTAMENTO varchar(2) NULL,
    CPOSTAL varchar(10) NULL,
    LOCALIDAD varchar(30) NULL,
    PROVINCIA char(4) NULL,
    PAIS char(4) NULL,
    TELEFONO varchar(20) NULL,
    DOCUMENTO_TIPO char(4) NULL,
    NUMERO_DOCUMENTO varchar(13) NULL,
    IVA char(4) NULL,
    OBSERVACIONES varchar(50) NULL,
    FAX varchar(20) NULL,
    MAIL varchar(50) NULL,
    IDCOND_Cpra_Vta char(4) NULL,
    LIMITE_CREDITO money NULL,
    IDCATEGORIA char(4) NULL,
    IdMotivoVta char(4) NULL,
    IdMotivoCpra char(4) NULL,
    IdVendedor char(4) NULL,
    IdLista char(4) NULL,
    CLASE smallint NULL,
    fechahora_grabacion datetime NULL,
    fechahora_modificacion datetime NULL,
    P_Rubro varchar(30) NULL,
    P_PaginaWeb varchar(60) NULL,
    CONSTRAINT PK_PLANORADIC PRIMARY KEY (CODIGO)
)
GO

-- Split of an account over cost centres, in general and per business unit.
CREATE TABLE PLANORCCOSTO (
    CODIGO varchar(15) NOT NULL,
    CCOSTO char(4) NOT NULL,
    PORCENTAJE numeric(7,2) NULL,
    FECHAHORA_MODIFICACION datetime NULL,
    PideConfirmacion bit NULL DEFAULT 0,
    VariablePorUD bit NULL DEFAULT 0,
    CONSTRAINT PK_PLANORCCOSTO PRIMARY KEY (CODIGO, CCOSTO)
)
GO

CREATE TABLE PLANORCCOSTO_UNEG (
    CODIGO varchar(15) NOT NULL,
    UNEGOCIO char(4) NOT NULL,
    CCOSTO char(4) NOT NULL,
    PORCENTAJE numeric(7,2) NULL,
    CONSTRAINT PK_PLANORCCOSTO_UNEG PRIMARY KEY (CODIGO, UNEGOCIO, CCOSTO)
)
GO

-- User groups allowed to post to an account.
CREATE TABLE PLANOR_USUARIOS (
    GRUPOUSER varchar(20) NOT NULL,
    CUENTA varchar(15) NOT NULL,
    CONSTRAINT PK_PLANOR_USUARIOS PRIMARY KEY (GRUPOUSER, CUENTA)
)
GO

CREATE INDEX IX_PLANOR_USUARIOS_CUENTA ON PLANOR_USUARIOS (CUENTA)
GO

-- Users of the suite; Administrador 1 reads the base tables instead of the SS_ views.
CREATE TABLE TA_USUARIOS (
    NOMBRE varchar(30) NOT NULL,
    GRUPO varchar(20) NULL,
    NOMBRECOMPLETO varchar(60) NULL,
    Administrador bit NOT NULL DEFAULT 0,
    IdVendedor char(4) NULL,
    CONSTRAINT PK_TA_USUARIOS PRIMARY KEY (NOMBRE)
)
GO

-- Menu rights: one row per user and task.
CREATE TABLE TA_TAREAS (
    USUARIO varchar(30) NOT NULL,
    SISTEMA varchar(20) NOT NULL,
    TAREA varchar(20) NOT NULL,
    CONSTRAINT PK_TA_TAREAS PRIMARY KEY (USUARIO, SISTEMA, TAREA)
)
GO

CREATE TABLE TA_MENU (
    Menu varchar(20) NOT NULL,
    Clave varchar(20) NOT NULL,
    Proceso varchar(100) NULL,
    Nombre varchar(60) NULL,
    CONSTRAINT PK_TA_MENU PRIMARY KEY (Menu, Clave)
)
GO

CREATE INDEX IX_TA_MENU_CLAVE ON TA_MENU (Clave)
GO

-- Access log: one row per start of the program.
CREATE TABLE Control_Acceso (
    ID int IDENTITY(1,1) NOT NULL,
    Maquina varchar(50) NULL,
    Usuario varchar(50) NULL,
    Formulario varchar(50) NULL,
    Tarea varchar(60) NULL,
    Ingreso datetime NULL,
    NombreUsuario varchar(30) NULL,
    CONSTRAINT PK_Control_Acceso PRIMARY KEY (ID)
)
GO

-- One row per failed batch.
CREATE TABLE AUX_ERR (
    ID int IDENTITY(1,1) NOT NULL,
    Proceso varchar(50) NULL,
    fecha datetime NULL,
    Error int NULL,
    Descripcion varchar(250) NULL,
    sql text NULL,
    PC varchar(50) NULL,
    Usuario varchar(30) NULL,
    CONSTRAINT PK_AUX_ERR PRIMARY KEY (ID)
)
GO

-- Changes of master rows still to repeat in the points of sale and the company group:
-- each is written in the same transaction as the change and removed once every target
-- has it. VALOR1..VALOR6 are the key values themselves and CLAVES gives each one's type
-- and column ("T:CODIGO|||||"; rows of older builds have no CLAVES and key values as SQL
-- literals); HECHOS lists the targets that have it already ("|PV:<code>|GRUPO|").
CREATE TABLE AUX_REPLICA_PENDIENTE (
    ID int IDENTITY(1,1) NOT NULL,
    TABLA varchar(128) NOT NULL,
    OPERACION int NOT NULL,
    VALOR1 varchar(255) NULL,
    VALOR2 varchar(255) NULL,
    VALOR3 varchar(255) NULL,
    VALOR4 varchar(255) NULL,
    VALOR5 varchar(255) NULL,
    VALOR6 varchar(255) NULL,
    CONDICION varchar(2000) NULL,
    HECHOS varchar(2000) NULL,
    FECHAHORA datetime NULL,
    CLAVES varchar(1000) NULL,
    CONSTRAINT PK_AUX_REPLICA_PENDIENTE PRIMARY KEY (ID)
)
GO

-- Audit: one row per saved or deleted record ('A' insert, 'M' change, 'B' delete).
-- Saves of the same record within one minute are legitimate, so the row has its own id.
CREATE TABLE V_MV_CPTEACCIONES (
    ID int IDENTITY(1,1) NOT NULL,
    TC char(4) NULL,
    IDCOMPROBANTE varchar(13) NULL,
    IDCOMPLEMENTO int NULL,
    TIPO_ACCION char(1) NULL,
    FECHAHORA datetime NULL,
    Usuario varchar(50) NULL,
    PC varchar(50) NULL,
    SYSTEMUSER varchar(100) NULL,
    CONSTRAINT PK_V_MV_CPTEACCIONES PRIMARY KEY (ID)
)
GO

CREATE INDEX IX_V_MV_CPTEACCIONES_CPTE ON V_MV_CPTEACCIONES (TC, IDCOMPROBANTE, IDCOMPLEMENTO)
GO

-- Fiscal years, numbered 1, 2, 3 ...
CREATE TABLE MV_EJERCICIOS (
    PERIODO int NOT NULL,
    Descripcion varchar(50) NULL,
    [Fecha Desde] datetime NULL,
    [fecha hasta] datetime NULL,
    Cerrado bit NULL DEFAULT 0,
    Cancelacion bit NULL DEFAULT 0,
    Cierre bit NULL DEFAULT 0,
    CONSTRAINT PK_MV_EJERCICIOS PRIMARY KEY (PERIODO)
)
GO

-- Journal lines. An entry is PERIODO, MES_OPERATIVO, [NUMERO ASIENTO] and TIPO_REG (the
-- sub-journal, or char(255)+'RS' or '' for entries outside sub-journals).
CREATE TABLE MV_ASIENTOS (
    PERIODO varchar(4) NOT NULL,
    MES_OPERATIVO smallint NOT NULL,
    [NUMERO ASIENTO] int NOT NULL,
    TIPO_REG varchar(4) NOT NULL,
    CUENTA varchar(15) NOT NULL,
    SECUENCIA int NOT NULL,
    FECHA datetime NULL,
    [DEBE-HABER] char(1) NULL,
    IMPORTE money NULL,
    CABCUENTA varchar(15) NULL,
    CABIMPORTE money NULL,
    DETALLE varchar(100) NULL,
    TC char(4) NULL,
    SUCURSAL char(4) NULL,
    NUMERO char(8) NULL,
    LETRA char(1) NULL,
    ESRESUMEN bit NULL DEFAULT 0,
    EsAjuste bit NULL DEFAULT 0,
    Ajuste_Hasta varchar(4) NULL,
    ES_SALDO_APERTURA bit NULL DEFAULT 0,
    ID_Cotiz int NULL,
    NroComprobanteBancario varchar(20) NULL,
    OrdenDeCompra varchar(20) NULL,
    IdVendedor char(4) NULL,
    vencimiento datetime NULL,
    UNEGOCIO char(4) NULL,
    CONSTRAINT PK_MV_ASIENTOS PRIMARY KEY
        (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, SECUENCIA)
)
GO

-- Next entry number: MAX([NUMERO ASIENTO]) by period, month and record type.
CREATE INDEX IX_MV_ASIENTOS_NUMERACION ON MV_ASIENTOS
    (PERIODO, MES_OPERATIVO, TIPO_REG, [NUMERO ASIENTO])
GO

-- Movements of an account (title changes, ledgers, balances).
CREATE INDEX IX_MV_ASIENTOS_CUENTA ON MV_ASIENTOS (CUENTA, FECHA)
GO

CREATE INDEX IX_MV_ASIENTOS_COMPROBANTE ON MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA)
GO

CREATE INDEX IX_MV_ASIENTOS_FECHA ON MV_ASIENTOS (FECHA)
GO

-- Split of journal lines over cost centres.
CREATE TABLE MV_ASIENTOSCCOSTO (
    PERIODO varchar(4) NOT NULL,
    MES_OPERATIVO smallint NOT NULL,
    [NUMERO ASIENTO] int NOT NULL,
    CUENTA varchar(15) NOT NULL,
    SECUENCIA int NOT NULL,
    CCOSTO char(4) NOT NULL,
    TIPO_REG varchar(4) NOT NULL,
    FECHA datetime NULL,
    [DEBE-HABER] char(1) NULL,
    IMPORTE money NULL,
    CONSTRAINT PK_MV_ASIENTOSCCOSTO PRIMARY KEY
        (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], CUENTA, SECUENCIA, CCOSTO, TIPO_REG)
)
GO

CREATE INDEX IX_MV_ASIENTOSCCOSTO_CUENTA ON MV_ASIENTOSCCOSTO (CUENTA, CCOSTO)
GO

-- Applications of vouchers to other vouchers.
CREATE TABLE MV_APLICACION (
    ID int IDENTITY(1,1) NOT NULL,
    CUENTA varchar(15) NULL,
    TC char(4) NULL,
    SUCURSAL char(4) NULL,
    NUMERO char(8) NULL,
    LETRA char(1) NULL,
    TCO_ORIGEN char(4) NULL,
    SUCURSAL_ORIGEN char(4) NULL,
    NUMERO_ORIGEN char(8) NULL,
    LETRA_ORIGEN char(1) NULL,
    IDCOMPROBANTE_ORIGEN varchar(13) NULL,
    IDCOMPROBANTE_PRINT varchar(13) NULL,
    IMPORTE money NULL,
    FECHA datetime NULL,
    CONSTRAINT PK_MV_APLICACION PRIMARY KEY (ID)
)
GO

CREATE INDEX IX_MV_APLICACION_CPTE ON MV_APLICACION (CUENTA, TC, SUCURSAL, NUMERO, LETRA)
GO

CREATE VIEW V_MV_APLICACIONES_SIN_REMITOS_ASOCIADOS AS
SELECT ID, TC, SUCURSAL, NUMERO, LETRA, CUENTA, TCO_ORIGEN, SUCURSAL_ORIGEN, NUMERO_ORIGEN,
       LETRA_ORIGEN, IMPORTE
FROM MV_APLICACION
GO

-- Voucher types. Each letter X of Letras has its numbering columns X_SUC_DEFAULT,
-- X_ULTIMO_NRO, X_NRO_DESDE and X_NRO_HASTA (letters A, B, C, X, E, M, R).
CREATE TABLE TA_COMPROBANTES (
    CODIGO char(4) NOT NULL,
    SISTEMA varchar(20) NOT NULL,
    DESCRIPCION varchar(50) NULL,
    Letras varchar(7) NULL,
    ModificaNumeracion varchar(10) NULL,
    PideVencimiento bit NULL DEFAULT 0,
    fechahora_modificacion datetime NULL,
    A_SUC_DEFAULT smallint NULL, A_ULTIMO_NRO int NULL, A_NRO_DESDE int NULL, A_NRO_HASTA int NULL,
    B_SUC_DEFAULT smallint NULL, B_ULTIMO_NRO int NULL, B_NRO_DESDE int NULL, B_NRO_HASTA int NULL,
    C_SUC_DEFAULT smallint NULL, C_ULTIMO_NRO int NULL, C_NRO_DESDE int NULL, C_NRO_HASTA int NULL,
    X_SUC_DEFAULT smallint NULL, X_ULTIMO_NRO int NULL, X_NRO_DESDE int NULL, X_NRO_HASTA int NULL,
    E_SUC_DEFAULT smallint NULL, E_ULTIMO_NRO int NULL, E_NRO_DESDE int NULL, E_NRO_HASTA int NULL,
    M_SUC_DEFAULT smallint NULL, M_ULTIMO_NRO int NULL, M_NRO_DESDE int NULL, M_NRO_HASTA int NULL,
    R_SUC_DEFAULT smallint NULL, R_ULTIMO_NRO int NULL, R_NRO_DESDE int NULL, R_NRO_HASTA int NULL,
    CONSTRAINT PK_TA_COMPROBANTES PRIMARY KEY (CODIGO, SISTEMA)
)
GO

-- Voucher types by business unit and booklet.
CREATE TABLE V_TA_CPTE (
    CODIGO char(4) NOT NULL,
    TALONARIO smallint NOT NULL DEFAULT 0,
    UNEGOCIO char(4) NULL,
    DESCRIPCION varchar(50) NULL,
    SISTEMA varchar(20) NULL,
    Letras varchar(7) NULL,
    ModificaNumeracion varchar(10) NULL,
    PideVencimiento bit NULL DEFAULT 0,
    Externo bit NULL DEFAULT 0,
    A_SUC_DEFAULT smallint NULL, A_ULTIMO_NRO int NULL, A_NRO_DESDE int NULL, A_NRO_HASTA int NULL,
    B_SUC_DEFAULT smallint NULL, B_ULTIMO_NRO int NULL, B_NRO_DESDE int NULL, B_NRO_HASTA int NULL,
    C_SUC_DEFAULT smallint NULL, C_ULTIMO_NRO int NULL, C_NRO_DESDE int NULL, C_NRO_HASTA int NULL,
    X_SUC_DEFAULT smallint NULL, X_ULTIMO_NRO int NULL, X_NRO_DESDE int NULL, X_NRO_HASTA int NULL,
    E_SUC_DEFAULT smallint NULL, E_ULTIMO_NRO int NULL, E_NRO_DESDE int NULL, E_NRO_HASTA int NULL,
    M_SUC_DEFAULT smallint NULL, M_ULTIMO_NRO int NULL, M_NRO_DESDE int NULL, M_NRO_HASTA int NULL,
    R_SUC_DEFAULT smallint NULL, R_ULTIMO_NRO int NULL, R_NRO_DESDE int NULL, R_NRO_HASTA int NULL,
    CONSTRAINT PK_V_TA_CPTE PRIMARY KEY (CODIGO, TALONARIO)
)
GO

-- Account rows of a voucher type: one account, or a range when CUENTA-DESDE is not empty.
CREATE TABLE TA_CUENTAS_COMPROBANTES (
    CODIGO char(4) NOT NULL,
    SECUENCIA smallint NOT NULL,
    CUENTA varchar(15) NULL,
    [CUENTA-DESDE] varchar(15) NULL,
    [CUENTA-HASTA] varchar(15) NULL,
    [DEBE-HABER] char(1) NULL,
    CONSTRAINT PK_TA_CUENTAS_COMPROBANTES PRIMARY KEY (CODIGO, SECUENCIA)
)
GO

-- Sub-journals: their account rows, with the same layout.
CREATE TABLE MA_SUBDIARIOS (
    CODIGO char(4) NOT NULL,
    SECUENCIA smallint NOT NULL,
    DESCRIPCION varchar(50) NULL,
    CUENTA varchar(15) NULL,
    [CUENTA-DESDE] varchar(15) NULL,
    [CUENTA-HASTA] varchar(15) NULL,
    [DEBE-HABER] char(1) NULL,
    CONSTRAINT PK_MA_SUBDIARIOS PRIMARY KEY (CODIGO, SECUENCIA)
)
GO

CREATE TABLE MA_SUBDIARIOSCOMPROBANTES (
    SUBDIARIO char(4) NOT NULL,
    TC varchar(4) NOT NULL,
    CONSTRAINT PK_MA_SUBDIARIOSCOMPROBANTES PRIMARY KEY (SUBDIARIO, TC)
)
GO

CREATE INDEX IX_MA_SUBDIARIOSCOMPROBANTES_TC ON MA_SUBDIARIOSCOMPROBANTES (TC)
GO

-- Summary entries produced by a sub-journal, by date range.
CREATE TABLE MV_CONTROL_AS_RES (
    SUBDIARIO char(4) NOT NULL,
    PERIODO varchar(4) NOT NULL,
    ID int NOT NULL,
    Fecha_Desde datetime NULL,
    Fecha_Hasta datetime NULL,
    Anulado bit NULL DEFAULT 0,
    CONSTRAINT PK_MV_CONTROL_AS_RES PRIMARY KEY (SUBDIARIO, PERIODO, ID)
)
GO

-- Fixed assets and their events.
CREATE TABLE MA_BIENES (
    CODIGO int NOT NULL,
    DESCRIPCION varchar(60) NULL,
    CUENTA varchar(15) NULL,
    FECHA_ALTA datetime NULL,
    VALOR_ORIGEN money NULL,
    VIDA_UTIL smallint NULL,
    CONSTRAINT PK_MA_BIENES PRIMARY KEY (CODIGO)
)
GO

CREATE TABLE MA_BIENES_novedades (
    CODIGO int NOT NULL,
    ID int NOT NULL,
    FECHA datetime NULL,
    DESCRIPCION varchar(60) NULL,
    IMPORTE money NULL,
    CONSTRAINT PK_MA_BIENES_novedades PRIMARY KEY (CODIGO, ID)
)
GO

-- Inflation-adjustment indexes by year and month.
CREATE TABLE MA_INDAJUSTE (
    [AÑO] smallint NOT NULL,
    MES tinyint NOT NULL,
    INDICE1 numeric(18,6) NULL,
    INDICE2 numeric(18,6) NULL,
    INDICE3 numeric(18,6) NULL,
    INDICE4 numeric(18,6) NULL,
    CONSTRAINT PK_MA_INDAJUSTE PRIMARY KEY ([AÑO], MES)
)
GO

-- Copy-book titles and the account range each covers.
CREATE TABLE TA_TITCOPIADORES (
    CODIGO varchar(4) NOT NULL,
    DESCRIPCION varchar(50) NULL,
    Desde varchar(15) NULL,
    Hasta varchar(15) NULL,
    CONSTRAINT PK_TA_TITCOPIADORES PRIMARY KEY (CODIGO)
)
GO

-- Account ranges that carry additional data, and the views they use.
CREATE TABLE TA_RANGOS_DATOS_ADIC (
    DESCRIPCION varchar(50) NOT NULL,
    [CUENTA-DESDE] varchar(15) NULL,
    [CUENTA-HASTA] varchar(15) NULL,
    Vista varchar(30) NULL,
    PideVencimiento bit NULL DEFAULT 0,
    CONSTRAINT PK_TA_RANGOS_DATOS_ADIC PRIMARY KEY (DESCRIPCION)
)
GO

CREATE TABLE TA_VISTAS (
    NOMBRE varchar(30) NOT NULL,
    Campo varchar(50) NOT NULL DEFAULT '',
    TipoVista varchar(2) NOT NULL,
    CONSTRAINT PK_TA_VISTAS PRIMARY KEY (NOMBRE, Campo, TipoVista)
)
GO

-- Points of sale that receive the master-row changes.
CREATE TABLE V_TA_TPV (
    CODIGO char(4) NOT NULL,
    DESCRIPCION varchar(50) NULL,
    Server varchar(60) NULL,
    DBName varchar(60) NULL,
    Usuario varchar(30) NULL,
    PassWord varchar(30) NULL,
    INTERNET bit NOT NULL DEFAULT 0,
    BAJA bit NOT NULL DEFAULT 0,
    OL_ExceptoArticulos bit NULL,
    OL_ExceptoPrecios bit NULL,
    OL_ExceptoCuentas bit NULL,
    OL_ExceptoTablas bit NULL,
    CONECTADO bit NULL DEFAULT 0,
    ULTIMA_DETECCION datetime NULL,
    PEND_CLIENTES bit NULL DEFAULT 0,
    PEND_PROVEEDORES bit NULL DEFAULT 0,
    PEND_TABLAS bit NULL DEFAULT 0,
    PEND_ARTICULOS bit NULL DEFAULT 0,
    PEND_PRECIOS bit NULL DEFAULT 0,
    CONSTRAINT PK_V_TA_TPV PRIMARY KEY (CODIGO)
)
GO

-- Code tables shared with the points of sale.
CREATE TABLE V_TA_CAJAS (
    IDCajas char(4) NOT NULL,
    DESCRIPCION varchar(50) NULL,
    CONSTRAINT PK_V_TA_CAJAS PRIMARY KEY (IDCajas)
)
GO

CREATE TABLE V_TA_DEPOSITO (
    IDDeposito char(4) NOT NULL,
    DESCRIPCION varchar(50) NULL,
    CONSTRAINT PK_V_TA_DEPOSITO PRIMARY KEY (IDDeposito)
)
GO

CREATE TABLE V_TA_FAMILIAS (
    IdFamilia char(4) NOT NULL,
    DESCRIPCION varchar(50) NULL,
    CONSTRAINT PK_V_TA_FAMILIAS PRIMARY KEY (IdFamilia)
)
GO

CREATE TABLE V_TA_BANCOS (
    IDBanco char(4) NOT NULL,
    DESCRIPCION varchar(50) NULL,
    CONSTRAINT PK_V_TA_BANCOS PRIMARY KEY (IDBanco)
)
GO

-- Currencies; an account's Moneda is a CODIGO right-aligned to 4.
CREATE TABLE TA_MONEDAS (
    CODIGO smallint NOT NULL,
    DESCRIPCION varchar(30) NULL,
    SIMBOLO varchar(5) NULL,
    CONSTRAINT PK_TA_MONEDAS PRIMARY KEY (CODIGO)
)
GO

-- Quotations: one rate column per currency code (MONEDA followed by the code).
CREATE TABLE TA_COTIZACION (
    ID int NOT NULL,
    FECHA_HORA datetime NULL,
    MONEDA1 numeric(18,6) NULL,
    MONEDA2 numeric(18,6) NULL,
    CONSTRAINT PK_TA_COTIZACION PRIMARY KEY (ID)
)
GO

CREATE TABLE TA_CCOSTO (
    CODIGO char(4) NOT NULL,
    DESCRIPCION varchar(50) NULL,
    Titulo bit NULL DEFAULT 0,
    CONSTRAINT PK_TA_CCOSTO PRIMARY KEY (CODIGO)
)
GO

CREATE TABLE V_TA_UNIDADNEGOCIO (
    CODIGO char(4) NOT NULL,
    DESCRIPCION varchar(50) NULL,
    CONSTRAINT PK_V_TA_UNIDADNEGOCIO PRIMARY KEY (CODIGO)
)
GO

CREATE TABLE TA_CONDIVA (
    CODIGO char(4) NOT NULL,
    DESCRIPCION varchar(50) NULL,
    CONSTRAINT PK_TA_CONDIVA PRIMARY KEY (CODIGO)
)
GO

CREATE TABLE TA_ESTADOS (
    CODIGO char(4) NOT NULL,
    DESCRIPCION varchar(50) NULL,
    CONSTRAINT PK_TA_ESTADOS PRIMARY KEY (CODIGO)
)
GO

CREATE TABLE TA_PAISES (
    CODIGO char(4) NOT NULL,
    DESCRIPCION varchar(50) NULL,
    CONSTRAINT PK_TA_PAISES PRIMARY KEY (CODIGO)
)
GO

CREATE TABLE TA_TIPODOCUMENTO (
    CODIGO char(4) NOT NULL,
    DESCRIPCION varchar(50) NULL,
    CONSTRAINT PK_TA_TIPODOCUMENTO PRIMARY KEY (CODIGO)
)
GO

CREATE TABLE V_TA_CPRA_VTA (
    IDCOND_CPRA_VTA char(4) NOT NULL,
    DESCRIPCION varchar(50) NULL,
    DIAS smallint NULL,
    CantidadDias smallint NULL,
    HabilitadoPara varchar(10) NULL,
    DtoMaximo numeric(18,4) NULL,
    FechaHora_Grabacion datetime NULL,
    CONSTRAINT PK_V_TA_CPRA_VTA PRIMARY KEY (IDCOND_CPRA_VTA)
)
GO

CREATE TABLE V_TA_CATEGORIA (
    IDCATEGORIA char(4) NOT NULL,
    DESCRIPCION varchar(50) NULL,
    CONSTRAINT PK_V_TA_CATEGORIA PRIMARY KEY (IDCATEGORIA)
)
GO

CREATE TABLE V_TA_MOTIVOVTA (
    IDMotivoVta char(4) NOT NULL,
    DESCRIPCION varchar(50) NULL,
    CONSTRAINT PK_V_TA_MOTIVOVTA PRIMARY KEY (IDMotivoVta)
)
GO

CREATE TABLE V_TA_MOTIVOCPRA (
    IDMotivoCpra char(4) NOT NULL,
    DESCRIPCION varchar(50) NULL,
    CONSTRAINT PK_V_TA_MOTIVOCPRA PRIMARY KEY (IDMotivoCpra)
)
GO

CREATE TABLE V_TA_VENDEDORES (
    idvendedor char(4) NOT NULL,
    NOMBRE varchar(50) NULL,
    CONSTRAINT PK_V_TA_VENDEDORES PRIMARY KEY (idvendedor)
)
GO

-- Price-list headers.
CREATE TABLE V_MA_PRECIOSCAB (
    IDLISTA char(4) NOT NULL,
    TIPOLISTA char(1) NOT NULL,
    DESCRIPCION varchar(50) NULL,
    CONSTRAINT PK_V_MA_PRECIOSCAB PRIMARY KEY (IDLISTA, TIPOLISTA)
)
GO

-- Code tables the look-up control searches and adds to: a code right-aligned to its
-- width and a description.

CREATE TABLE TA_CLASIFICACIONES (
    CODIGO char(4) NOT NULL,
    DESCRIPCION varchar(50) NULL,
    CONSTRAINT PK_TA_CLASIFICACIONES PRIMARY KEY (CODIGO)
)
GO

CREATE TABLE TA_TIPOVEHICULO (
    CODIGO char(4) NOT NULL,
    DESCRIPCION varchar(50) NULL,
    CONSTRAINT PK_TA_TIPOVEHICULO PRIMARY KEY (CODIGO)
)
GO

CREATE TABLE TA_MARCAVEHICULO (
    CODIGO char(4) NOT NULL,
    DESCRIPCION varchar(50) NULL,
    CONSTRAINT PK_TA_MARCAVEHICULO PRIMARY KEY (CODIGO)
)
GO

CREATE TABLE TA_TIPICOS (
    CODIGO char(4) NOT NULL,
    DESCRIPCION varchar(50) NULL,
    CONSTRAINT PK_TA_TIPICOS PRIMARY KEY (CODIGO)
)
GO

CREATE TABLE TA_RUBROS (
    IDRubro char(4) NOT NULL,
    DESCRIPCION varchar(50) NULL,
    CONSTRAINT PK_TA_RUBROS PRIMARY KEY (IDRubro)
)
GO

CREATE TABLE TA_TIPOARTICULO (
    IDTIPO char(4) NOT NULL,
    DESCRIPCION varchar(50) NULL,
    CONSTRAINT PK_TA_TIPOARTICULO PRIMARY KEY (IDTIPO)
)
GO

CREATE TABLE TA_MOTIVOSTOCK (
    IDMotivoStock char(4) NOT NULL,
    DESCRIPCION varchar(50) NULL,
    CONSTRAINT PK_TA_MOTIVOSTOCK PRIMARY KEY (IDMotivoStock)
)
GO

CREATE TABLE TA_DEPOSITO (
    IDDeposito char(4) NOT NULL,
    DESCRIPCION varchar(50) NULL,
    CONSTRAINT PK_TA_DEPOSITO PRIMARY KEY (IDDeposito)
)
GO

CREATE TABLE TA_CATEGORIA (
    IDCategoria char(4) NOT NULL,
    DESCRIPCION varchar(50) NULL,
    CONSTRAINT PK_TA_CATEGORIA PRIMARY KEY (IDCategoria)
)
GO

CREATE TABLE TA_CPTE (
    CODIGO char(4) NOT NULL,
    DESCRIPCION varchar(50) NULL,
    CONSTRAINT PK_TA_CPTE PRIMARY KEY (CODIGO)
)
GO

CREATE TABLE V_TA_DESTINO (
    IDDestino char(4) NOT NULL,
    DESCRIPCION varchar(50) NULL,
    CONSTRAINT PK_V_TA_DESTINO PRIMARY KEY (IDDestino)
)
GO

CREATE TABLE V_TA_ORIGEN (
    IDOrigen char(4) NOT NULL,
    DESCRIPCION varchar(50) NULL,
    CONSTRAINT PK_V_TA_ORIGEN PRIMARY KEY (IDOrigen)
)
GO

CREATE TABLE V_TA_MOTIVOSTOCK (
    IDMotivoStock char(4) NOT NULL,
    DESCRIPCION varchar(50) NULL,
    CONSTRAINT PK_V_TA_MOTIVOSTOCK PRIMARY KEY (IDMotivoStock)
)
GO

CREATE TABLE V_TA_RUBROS (
    IDRubro char(4) NOT NULL,
    DESCRIPCION varchar(50) NULL,
    CONSTRAINT PK_V_TA_RUBROS PRIMARY KEY (IDRubro)
)
GO

CREATE TABLE V_TA_TIPOARTICULO (
    IDTIPO char(4) NOT NULL,
    DESCRIPCION varchar(50) NULL,
    CONSTRAINT PK_V_TA_TIPOARTICULO PRIMARY KEY (IDTIPO)
)
GO

CREATE TABLE V_TA_UNIDAD (
    IDUnidad char(4) NOT NULL,
    DESCRIPCION varchar(50) NULL,
    CONSTRAINT PK_V_TA_UNIDAD PRIMARY KEY (IDUnidad)
)
GO

CREATE TABLE V_TA_TAREAS (
    IDTarea char(4) NOT NULL,
    DESCRIPCION varchar(50) NULL,
    CONSTRAINT PK_V_TA_TAREAS PRIMARY KEY (IDTarea)
)
GO

CREATE TABLE V_TA_TECNICOS (
    IDTecnico char(4) NOT NULL,
    NOMBRE varchar(50) NULL,
    CONSTRAINT PK_V_TA_TECNICOS PRIMARY KEY (IDTecnico)
)
GO

CREATE TABLE V_TA_STATUS (
    CODIGO char(4) NOT NULL,
    DESCRIPCION varchar(50) NULL,
    CONSTRAINT PK_V_TA_STATUS PRIMARY KEY (CODIGO)
)
GO

CREATE TABLE V_TA_TIPOACEITES (
    CODIGO char(4) NOT NULL,
    DESCRIPCION varchar(50) NULL,
    CONSTRAINT PK_V_TA_TIPOACEITES PRIMARY KEY (CODIGO)
)
GO

CREATE TABLE V_TA_PERCEPCION (
    IDPERCEPCION char(4) NOT NULL,
    DESCRIPCION varchar(50) NULL,
    CONSTRAINT PK_V_TA_PERCEPCION PRIMARY KEY (IDPERCEPCION)
)
GO

CREATE TABLE V_TA_RETENCIONES (
    IDRETENCION char(4) NOT NULL,
    DESCRIPCION varchar(50) NULL,
    CONSTRAINT PK_V_TA_RETENCIONES PRIMARY KEY (IDRETENCION)
)
GO

CREATE TABLE V_TA_POLITICAPRECIOS (
    CODIGO char(4) NOT NULL,
    DESCRIPCION varchar(50) NULL,
    CONSTRAINT PK_V_TA_POLITICAPRECIOS PRIMARY KEY (CODIGO)
)
GO

CREATE TABLE V_TA_CATEGORIAARTICULO (
    IDCATEGORIA char(4) NOT NULL,
    DESCRIPCION varchar(50) NULL,
    CONSTRAINT PK_V_TA_CATEGORIAARTICULO PRIMARY KEY (IDCATEGORIA)
)
GO

CREATE TABLE V_TA_MOTIVOS (
    CODIGO char(4) NOT NULL,
    DESCRIPCION varchar(50) NULL,
    CONSTRAINT PK_V_TA_MOTIVOS PRIMARY KEY (CODIGO)
)
GO

CREATE TABLE P_TA_ESTADOCIVIL (
    IDEstadoCivil char(4) NOT NULL,
    Descripcion varchar(50) NULL,
    CONSTRAINT PK_P_TA_ESTADOCIVIL PRIMARY KEY (IDEstadoCivil)
)
GO

CREATE TABLE P_TA_PARENTESCO (
    IDParentesco char(4) NOT NULL,
    Descripcion varchar(50) NULL,
    CONSTRAINT PK_P_TA_PARENTESCO PRIMARY KEY (IDParentesco)
)
GO

CREATE TABLE P_TA_ESTADOPOSTULANTE (
    IDESTADOPOSTULANTE char(4) NOT NULL,
    Descripcion varchar(50) NULL,
    CONSTRAINT PK_P_TA_ESTADOPOSTULANTE PRIMARY KEY (IDESTADOPOSTULANTE)
)
GO

CREATE TABLE P_TA_TITULOS (
    IDTITULO char(4) NOT NULL,
    Descripcion varchar(50) NULL,
    CONSTRAINT PK_P_TA_TITULOS PRIMARY KEY (IDTITULO)
)
GO

CREATE TABLE P_TA_IDIOMAS (
    IDIDIOMA char(4) NOT NULL,
    Descripcion varchar(50) NULL,
    CONSTRAINT PK_P_TA_IDIOMAS PRIMARY KEY (IDIDIOMA)
)
GO

CREATE TABLE P_TA_AREAS (
    IDAreas char(4) NOT NULL,
    Descripcion varchar(50) NULL,
    CONSTRAINT PK_P_TA_AREAS PRIMARY KEY (IDAreas)
)
GO

CREATE TABLE P_TA_ESTADOBUSQUEDA (
    IDEstadoBusqueda char(4) NOT NULL,
    Descripcion varchar(50) NULL,
    CONSTRAINT PK_P_TA_ESTADOBUSQUEDA PRIMARY KEY (IDEstadoBusqueda)
)
GO

CREATE TABLE P_TA_GRUPOS (
    IDGrupo char(4) NOT NULL,
    Descripcion varchar(50) NULL,
    CONSTRAINT PK_P_TA_GRUPOS PRIMARY KEY (IDGrupo)
)
GO

CREATE TABLE P_TA_MOTIVOEGRESO (
    IDMotivoEgreso char(4) NOT NULL,
    Descripcion varchar(50) NULL,
    CONSTRAINT PK_P_TA_MOTIVOEGRESO PRIMARY KEY (IDMotivoEgreso)
)
GO

CREATE TABLE P_TA_OBRASOCIAL (
    IDObraSocial char(4) NOT NULL,
    Descripcion varchar(50) NULL,
    CONSTRAINT PK_P_TA_OBRASOCIAL PRIMARY KEY (IDObraSocial)
)
GO

CREATE TABLE P_TA_ZONARESIDENCIA (
    IDZONARESIDENCIA char(4) NOT NULL,
    Descripcion varchar(50) NULL,
    CONSTRAINT PK_P_TA_ZONARESIDENCIA PRIMARY KEY (IDZONARESIDENCIA)
)
GO

CREATE TABLE P_TA_FORMASDEPAGO (
    IDFormasDePago char(4) NOT NULL,
    Descripcion varchar(50) NULL,
    CONSTRAINT PK_P_TA_FORMASDEPAGO PRIMARY KEY (IDFormasDePago)
)
GO

CREATE TABLE P_TA_CENTROMEDICO (
    IDCentroMedico char(4) NOT NULL,
    Descripcion varchar(50) NULL,
    CONSTRAINT PK_P_TA_CENTROMEDICO PRIMARY KEY (IDCentroMedico)
)
GO

CREATE TABLE P_TA_CATEGORIZACION (
    IDCategorizacion char(4) NOT NULL,
    Descripcion varchar(50) NULL,
    CONSTRAINT PK_P_TA_CATEGORIZACION PRIMARY KEY (IDCategorizacion)
)
GO

CREATE TABLE P_TA_CONOCIMIENTOS (
    IDCONOCIMIENTO char(4) NOT NULL,
    Descripcion varchar(50) NULL,
    CONSTRAINT PK_P_TA_CONOCIMIENTOS PRIMARY KEY (IDCONOCIMIENTO)
)
GO

CREATE TABLE P_TA_NIVELESTUDIO (
    IDNIVELESTUDIO char(4) NOT NULL,
    Descripcion varchar(50) NULL,
    CONSTRAINT PK_P_TA_NIVELESTUDIO PRIMARY KEY (IDNIVELESTUDIO)
)
GO

CREATE TABLE P_TA_FUNCIONES (
    IDFunciones char(4) NOT NULL,
    Descripcion varchar(50) NULL,
    CONSTRAINT PK_P_TA_FUNCIONES PRIMARY KEY (IDFunciones)
)
GO

-- Maintenances: a 25-character code and the account they are charged to.
CREATE TABLE V_MA_MANTENIMIENTOS (
    CODIGO char(25) NOT NULL,
    DESCRIPCION varchar(50) NULL,
    CUENTA varchar(15) NULL,
    CONSTRAINT PK_V_MA_MANTENIMIENTOS PRIMARY KEY (CODIGO)
)
GO

-- Input settings of a purchase reason per VAT condition: the accounts each amount goes to.
CREATE TABLE V_TA_INPUT_COMPRAS (
    IdMotivoCpra char(4) NOT NULL,
    CondIva char(4) NOT NULL,
    Repuestos varchar(15) NULL,
    Servicios varchar(15) NULL,
    Otros varchar(15) NULL,
    V_DFI_CTAVTA varchar(15) NULL,
    V_DFI_IMPINT varchar(15) NULL,
    V_DFI_PERCIB varchar(15) NULL,
    V_DFI_PERCIVA varchar(15) NULL,
    V_DFI_PERCGAN varchar(15) NULL,
    V_DFI_DESCUENTO varchar(15) NULL,
    C_CFI_CTACPRA varchar(15) NULL,
    C_CFI_IMPINT varchar(15) NULL,
    C_CFI_PERCIB varchar(15) NULL,
    C_CFI_PERCIVA varchar(15) NULL,
    C_CFI_PERCGAN varchar(15) NULL,
    C_CFI_DESCUENTO varchar(15) NULL,
    PG_DESCUENTO varchar(15) NULL,
    PG_RETGAN varchar(15) NULL,
    PG_RETIB varchar(15) NULL,
    PG_RETIVA varchar(15) NULL,
    PG_ANTICIPOS varchar(15) NULL,
    CB_DESCUENTO varchar(15) NULL,
    CB_RETGAN varchar(15) NULL,
    CB_RETIB varchar(15) NULL,
    CB_RETIVA varchar(15) NULL,
    CB_ANTICIPOS varchar(15) NULL,
    CFI_IVARI varchar(15) NULL,
    CFI_IVARNI varchar(15) NULL,
    C_CFI_IMPITC varchar(15) NULL,
    CFI_IVARI1 varchar(15) NULL,
    CFI_IVARI2 varchar(15) NULL,
    CONSTRAINT PK_V_TA_INPUT_COMPRAS PRIMARY KEY (IdMotivoCpra, CondIva)
)
GO

-- Input settings of a sales reason per VAT condition.
CREATE TABLE V_TA_INPUT_VENTAS (
    IdMotivoVta char(4) NOT NULL,
    CondIva char(4) NOT NULL,
    Repuestos varchar(15) NULL,
    Servicios varchar(15) NULL,
    Otros varchar(15) NULL,
    V_DFI_CTAVTA varchar(15) NULL,
    V_DFI_IMPINT varchar(15) NULL,
    V_DFI_PERCIB varchar(15) NULL,
    V_DFI_PERCIVA varchar(15) NULL,
    V_DFI_PERCGAN varchar(15) NULL,
    V_DFI_DESCUENTO varchar(15) NULL,
    C_CFI_CTACPRA varchar(15) NULL,
    C_CFI_IMPINT varchar(15) NULL,
    C_CFI_PERCIB varchar(15) NULL,
    C_CFI_PERCIVA varchar(15) NULL,
    C_CFI_PERCGAN varchar(15) NULL,
    C_CFI_DESCUENTO varchar(15) NULL,
    PG_DESCUENTO varchar(15) NULL,
    PG_RETGAN varchar(15) NULL,
    PG_RETIB varchar(15) NULL,
    PG_RETIVA varchar(15) NULL,
    PG_ANTICIPOS varchar(15) NULL,
    CB_DESCUENTO varchar(15) NULL,
    CB_RETGAN varchar(15) NULL,
    CB_RETIB varchar(15) NULL,
    CB_RETIVA varchar(15) NULL,
    CB_ANTICIPOS varchar(15) NULL,
    DFI_IVARI varchar(15) NULL,
    DFI_IVARNI varchar(15) NULL,
    COSTO_MERCADERIA varchar(15) NULL,
    V_DFI_IMPITC varchar(15) NULL,
    CONSTRAINT PK_V_TA_INPUT_VENTAS PRIMARY KEY (IdMotivoVta, CondIva)
)
GO

-- Articles and their prices per list, as the look-up reads them.
CREATE TABLE V_MA_ARTICULOS (
    IDARTICULO varchar(25) NOT NULL,
    DESCRIPCION varchar(100) NULL,
    SUSPENDIDO bit NOT NULL DEFAULT 0,
    CONSTRAINT PK_V_MA_ARTICULOS PRIMARY KEY (IDARTICULO)
)
GO

CREATE TABLE V_MA_PRECIOS (
    IDARTICULO varchar(25) NOT NULL,
    IDLISTA char(4) NOT NULL,
    PRECIO money NULL,
    CONSTRAINT PK_V_MA_PRECIOS PRIMARY KEY (IDARTICULO, IDLISTA)
)
GO

-- Vehicle models; one name may repeat across makes.
CREATE TABLE MA_MODELOS (
    ID int NOT NULL,
    NOMBRE varchar(50) NULL,
    MARCA varchar(30) NULL,
    CONSTRAINT PK_MA_MODELOS PRIMARY KEY (ID)
)
GO

-- Customers and suppliers as the sales programs show them, with their salesman.
CREATE TABLE VT_CLIENTES (
    Codigo char(6) NOT NULL,
    Razon_Social varchar(60) NULL,
    Dada_De_Baja bit NOT NULL DEFAULT 0,
    IDVENDEDOR char(4) NULL,
    CONSTRAINT PK_VT_CLIENTES PRIMARY KEY (Codigo)
)
GO

CREATE TABLE VT_PROVEEDORES (
    Codigo char(6) NOT NULL,
    Razon_Social varchar(60) NULL,
    Dada_De_Baja bit NOT NULL DEFAULT 0,
    IDVENDEDOR char(4) NULL,
    CONSTRAINT PK_VT_PROVEEDORES PRIMARY KEY (Codigo)
)
GO

-- Cash-flow structure: codes, their groups, and the accounts placed under them.
CREATE TABLE [MA_CASH-FLOW] (
    CODIGO varchar(10) NOT NULL,
    DESCRIPCION varchar(50) NULL,
    CONSTRAINT [PK_MA_CASH-FLOW] PRIMARY KEY (CODIGO)
)
GO

CREATE TABLE [MA_CASH-GRUPO] (
    CODIGO_CASH varchar(10) NOT NULL,
    NOMBRE varchar(50) NOT NULL,
    CONSTRAINT [PK_MA_CASH-GRUPO] PRIMARY KEY (CODIGO_CASH, NOMBRE)
)
GO

CREATE TABLE [MA_CASH-DETALLE] (
    ID int IDENTITY(1,1) NOT NULL,
    CODIGO_CASH varchar(10) NULL,
    CUENTA varchar(15) NULL,
    NOMBRE_GRUPO varchar(50) NULL,
    NOMBRE_SUBGRUPO varchar(50) NULL,
    CONSTRAINT [PK_MA_CASH-DETALLE] PRIMARY KEY (ID)
)
GO

CREATE INDEX [IX_MA_CASH-DETALLE_CUENTA] ON [MA_CASH-DETALLE] (CUENTA)
GO

CREATE TABLE MA_CASH_CTAS_PRINCIPALES (
    ID int IDENTITY(1,1) NOT NULL,
    CODIGO_CASH varchar(10) NULL,
    CUENTA varchar(15) NULL,
    CONSTRAINT PK_MA_CASH_CTAS_PRINCIPALES PRIMARY KEY (ID)
)
GO

-- Daily account totals read through the security synonyms.
CREATE TABLE AC_CUENTASDIARIO (
    CUENTA varchar(15) NOT NULL,
    FECHA datetime NOT NULL,
    DEBE money NULL,
    HABER money NULL,
    CONSTRAINT PK_AC_CUENTASDIARIO PRIMARY KEY (CUENTA, FECHA)
)
GO

CREATE TABLE AC_CUENTASDIARIO_CCOSTO (
    CUENTA varchar(15) NOT NULL,
    CCOSTO char(4) NOT NULL,
    FECHA datetime NOT NULL,
    DEBE money NULL,
    HABER money NULL,
    CONSTRAINT PK_AC_CUENTASDIARIO_CCOSTO PRIMARY KEY (CUENTA, CCOSTO, FECHA)
)
GO

-- Sales and purchase vouchers, and stock movements (read and purged by date).
CREATE TABLE V_MV_CPTE (
    ID int IDENTITY(1,1) NOT NULL,
    TC char(4) NULL,
    IDCOMPROBANTE varchar(13) NULL,
    IDCOMPLEMENTO int NULL,
    FECHA datetime NULL,
    CUENTA varchar(15) NULL,
    TOTAL money NULL,
    CONSTRAINT PK_V_MV_CPTE PRIMARY KEY (ID)
)
GO

CREATE INDEX IX_V_MV_CPTE_CPTE ON V_MV_CPTE (TC, IDCOMPROBANTE)
GO

CREATE TABLE V_MV_CPTEINSUMOS (
    ID int IDENTITY(1,1) NOT NULL,
    TC char(4) NULL,
    IDCOMPROBANTE varchar(13) NULL,
    IDCOMPLEMENTO int NULL,
    IDARTICULO varchar(25) NULL,
    SECUENCIA int NULL,
    CANTIDAD numeric(18,4) NULL,
    CONSTRAINT PK_V_MV_CPTEINSUMOS PRIMARY KEY (ID)
)
GO

CREATE TABLE V_MV_CPTETAREAS (
    ID int IDENTITY(1,1) NOT NULL,
    TC char(4) NULL,
    IDCOMPROBANTE varchar(13) NULL,
    IDCOMPLEMENTO int NULL,
    IDTAREA char(4) NULL,
    SECUENCIA int NULL,
    CONSTRAINT PK_V_MV_CPTETAREAS PRIMARY KEY (ID)
)
GO

CREATE TABLE V_MV_CPTE_OBSERV (
    ID int IDENTITY(1,1) NOT NULL,
    TC char(4) NULL,
    IDCOMPROBANTE varchar(13) NULL,
    IDCOMPLEMENTO int NULL,
    SECUENCIA int NULL,
    OBSERVACION varchar(255) NULL,
    CONSTRAINT PK_V_MV_CPTE_OBSERV PRIMARY KEY (ID)
)
GO

CREATE TABLE V_MV_CPTEDOC (
    ID int IDENTITY(1,1) NOT NULL,
    TC char(4) NULL,
    IDCOMPROBANTE varchar(13) NULL,
    IDCOMPLEMENTO int NULL,
    DOCUMENTO varchar(60) NULL,
    CONSTRAINT PK_V_MV_CPTEDOC PRIMARY KEY (ID)
)
GO

CREATE TABLE C_MV_CPTE (
    ID int IDENTITY(1,1) NOT NULL,
    TC char(4) NULL,
    IDCOMPROBANTE varchar(13) NULL,
    CUENTA varchar(15) NULL,
    FECHA datetime NULL,
    TOTAL money NULL,
    CONSTRAINT PK_C_MV_CPTE PRIMARY KEY (ID)
)
GO

CREATE INDEX IX_C_MV_CPTE_CPTE ON C_MV_CPTE (TC, CUENTA, IDCOMPROBANTE)
GO

CREATE TABLE C_MV_CPTEINSUMOS (
    ID int IDENTITY(1,1) NOT NULL,
    TC char(4) NULL,
    IDCOMPROBANTE varchar(13) NULL,
    CUENTA varchar(15) NULL,
    IDARTICULO varchar(25) NULL,
    CANTIDAD numeric(18,4) NULL,
    CONSTRAINT PK_C_MV_CPTEINSUMOS PRIMARY KEY (ID)
)
GO

CREATE TABLE C_MV_CPTETAREAS (
    ID int IDENTITY(1,1) NOT NULL,
    TC char(4) NULL,
    IDCOMPROBANTE varchar(13) NULL,
    CUENTA varchar(15) NULL,
    IDTAREA char(4) NULL,
    HORAS numeric(9,2) NULL,
    CONSTRAINT PK_C_MV_CPTETAREAS PRIMARY KEY (ID)
)
GO

CREATE TABLE C_MV_CPTE_OBSERV (
    ID int IDENTITY(1,1) NOT NULL,
    TC char(4) NULL,
    IDCOMPROBANTE varchar(13) NULL,
    CUENTA varchar(15) NULL,
    TIPO_OBS varchar(10) NULL,
    OBSERVACION varchar(255) NULL,
    CONSTRAINT PK_C_MV_CPTE_OBSERV PRIMARY KEY (ID)
)
GO

CREATE TABLE V_MV_STOCK (
    ID int IDENTITY(1,1) NOT NULL,
    TC char(4) NULL,
    IDCOMPROBANTE varchar(13) NULL,
    IDCOMPLEMENTO int NULL,
    SECUENCIA int NULL,
    FECHA datetime NULL,
    IDARTICULO varchar(25) NULL,
    DESCRIPCION varchar(100) NULL,
    IDUNIDAD char(4) NULL,
    CANTIDAD numeric(18,4) NULL,
    CANTIDADUD numeric(18,4) NULL,
    IdDeposito char(4) NULL,
    IdPosicion varchar(10) NULL,
    NroSerie varchar(30) NULL,
    NroLote varchar(30) NULL,
    Anulado bit NULL DEFAULT 0,
    ControladoPor varchar(30) NULL,
    CONSTRAINT PK_V_MV_STOCK PRIMARY KEY (ID)
)
GO

CREATE INDEX IX_V_MV_STOCK_FECHA ON V_MV_STOCK (FECHA)
GO

-- Per-user report work tables. Every column a row kind leaves out accepts NULL.
CREATE TABLE AUX_MAYORES (
    Usuario varchar(30) NULL,
    CUENTA varchar(15) NULL,
    CCosto char(4) NULL,
    [NUMERO ASIENTO] int NULL,
    Secuencia int NULL,
    Fecha datetime NULL,
    Tipo_Reg varchar(4) NULL,
    Detalle varchar(100) NULL,
    TC char(4) NULL,
    SUCURSAL char(4) NULL,
    NUMERO char(8) NULL,
    Letra char(1) NULL,
    NroComprobanteBancario varchar(20) NULL,
    OrdenDeCompra varchar(20) NULL,
    IdVendedor char(4) NULL,
    TituloCopiador varchar(4) NULL,
    [Importe-Debe] money NULL,
    [Importe-Haber] money NULL,
    SALDO_PARCIAL money NULL,
    Saldo_Anterior money NULL,
    Saldo_Periodo money NULL,
    Saldo_Actual money NULL,
    vencimiento datetime NULL,
    ConVto char(1) NULL,
    AP_TCO char(4) NULL,
    AP_SUCURSAL char(4) NULL,
    AP_NUMERO char(8) NULL,
    AP_LETRA char(1) NULL
)
GO

CREATE INDEX IX_AUX_MAYORES_USUARIO ON AUX_MAYORES (Usuario)
GO

CREATE TABLE AUX_SALDOSMENSUALES (
    Usuario varchar(30) NULL,
    Cuenta varchar(15) NULL,
    Anio smallint NULL,
    Mes tinyint NULL,
    Saldo money NULL,
    SaldoAjustado money NULL,
    Diferencia money NULL
)
GO

CREATE INDEX IX_AUX_SALDOSMENSUALES_USUARIO ON AUX_SALDOSMENSUALES (Usuario)
GO

CREATE TABLE AUX_SUBDIARIOS (
    Usuario varchar(30) NULL,
    Periodo int NULL,
    Mes_Operativo smallint NULL,
    [numero asiento] int NULL,
    fecha datetime NULL,
    TC char(4) NULL,
    Sucursal char(4) NULL,
    Numero char(8) NULL,
    Letra char(1) NULL,
    Cabimporte money NULL,
    cuenta_D varchar(15) NULL,
    descripcion_D varchar(500) NULL,
    importe_D money NULL,
    concepto varchar(100) NULL,
    cuenta_H varchar(15) NULL,
    descripcion_H varchar(500) NULL,
    importe_H money NULL
)
GO

CREATE INDEX IX_AUX_SUBDIARIOS_USUARIO ON AUX_SUBDIARIOS (Usuario)
GO

-- Security synonyms: what a user who is not an administrator reads in place of the base
-- tables. The synonym of AC_CUENTASDIARIO_CCOSTO is spelt with an underscore between
-- CUENTAS and DIARIO, as the programs name it.
CREATE VIEW SS_PLANOR AS SELECT * FROM PLANOR
GO

CREATE VIEW SS_V_TA_DEPOSITO AS SELECT * FROM V_TA_DEPOSITO
GO

CREATE VIEW SS_MV_ASIENTOS AS SELECT * FROM MV_ASIENTOS
GO

CREATE VIEW SS_V_TA_FAMILIAS AS SELECT * FROM V_TA_FAMILIAS
GO

CREATE VIEW SS_V_TA_CAJAS AS SELECT * FROM V_TA_CAJAS
GO

CREATE VIEW SS_AC_CUENTASDIARIO AS SELECT * FROM AC_CUENTASDIARIO
GO

CREATE VIEW SS_AC_CUENTAS_DIARIO_CCOSTO AS SELECT * FROM AC_CUENTASDIARIO_CCOSTO
GO
