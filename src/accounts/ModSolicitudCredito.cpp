#include "ModSolicitudCredito.h"

#include "data/DB_Dll.h"

namespace accounts {

QString SentenciaComprobanteSC()
{
    return QStringLiteral(
        "INSERT INTO V_TA_CPTE (Codigo,Descripcion,Sistema,PideVencimiento,Modificanumeracion,"
        "X_ULTIMO_NRO,x_nro_desde,x_nro_hasta,x_suc_default,Letras,talonario,Externo) "
        "SELECT 'SC','Solicitud de Credito','Contable',0,1,1,1,99999999,1,'X',0,0 "
        "WHERE NOT EXISTS (SELECT CODIGO FROM V_TA_CPTE WHERE CODIGO = 'SC')");
}

void AseguraComprobanteSC()
{
    data::gDB().EjecutaConsultaSQL(SentenciaComprobanteSC());
}

} // namespace accounts
