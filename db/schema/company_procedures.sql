-- Stored procedures of the company database, for SQL Server: run after company.sql.
-- The embedded engine has no procedures; it answers these calls itself.

-- One setting for the code look-up: the row of the key, or no row for a missing key.
CREATE PROCEDURE sp1_getCfg
    @Campo char(50)
AS
BEGIN
    SET NOCOUNT ON
    SELECT TOP 1 CLAVE, VALOR AS Valor, ValorAux, Grupo, PoliticaNegocio
    FROM TA_CONFIGURACION
    WHERE CLAVE = @Campo
END
GO
