#include "Def_QConsulta.h"

#include "Lib_ClsCons3.h"

#include "data/BasesRegistradas.h"
#include "platform/Runtime.h"
#include "platform/Vb.h"
#include "suite/UtilGeneral.h"

#include <initializer_list>

namespace query {

namespace {

bool esAlguna(const QString &tabla, std::initializer_list<const char *> nombres)
{
    for (const char *n : nombres)
        if (tabla.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool empieza(const QString &tabla, const char *prefijo)
{
    return tabla.startsWith(QLatin1String(prefijo), Qt::CaseInsensitive);
}

// A key made of "ID" and the table name from `desde` on, as the caller spelled it, with a
// final "S" dropped when asked.
QString claveDerivada(const QString &tabla, int desde, bool sinS)
{
    QString resto = tabla.mid(desde);
    if (sinS && (resto.endsWith(u'S') || resto.endsWith(u's')))
        resto.chop(1);
    return QStringLiteral("ID") + resto;
}

} // namespace

void CatalogoQConsulta(QString &Tabla, QString &CampoDescripcion, QString &Codigo,
                       QString &CampoExtra)
{
    auto fija = [&](const QString &d, const QString &c, const QString &e) {
        CampoDescripcion = d;
        Codigo = c;
        CampoExtra = e;
    };
    const QString t = Tabla;
    const QString seis = t.left(6).toUpper();
    if (esAlguna(t, {"vt_proveedores", "vt_clientes"})) {
        fija("Razon_Social", "Codigo", "");
    } else if (esAlguna(t, {"TA_COMPROBANTES", "V_TA_Cpte"})) {
        Tabla = QStringLiteral("VT_TA_Cpte");
        fija("Descripcion", "Codigo", "");
    } else if (esAlguna(t, {"V_TA_PERCEPCION"})) {
        fija("DESCRIPCION", "IDPERCEPCION", "");
    } else if (esAlguna(t, {"V_TA_RETENCIONES"})) {
        fija("DESCRIPCION", "IDRETENCION", "");
    } else if (esAlguna(t, {"V_TA_UNIDADNEGOCIO"})) {
        fija("DESCRIPCION", "CODIGO", "");
    } else if (esAlguna(t, {"V_ta_PoliticaPrecios"})) {
        fija("Descripcion", "codigo", "");
    } else if (esAlguna(t, {"V_TA_CATEGORIAARTICULO"})) {
        fija("DESCRIPCION", "idcategoria", "");
    } else if (esAlguna(t,
                        {"V_TA_Cajas", "V_TA_Bancos", "V_TA_MotivoVta", "V_TA_MotivoCpra",
                         "V_TA_Deposito", "V_TA_Tecnicos", "V_TA_Tareas", "V_TA_Unidad",
                         "V_TA_TipoArticulo", "V_TA_Rubros", "V_TA_MotivoStock", "V_TA_CPRA_VTA",
                         "V_TA_CATEGORIA", "V_TA_DESTINO", "V_TA_ORIGEN"})) {
        QString clave = claveDerivada(t, 5, true);
        if (esAlguna(t, {"V_TA_CPRA_VTA"}))
            clave = QStringLiteral("IDCOND_CPRA_VTA");
        else if (esAlguna(t, {"V_TA_TipoArticulo"}))
            clave = QStringLiteral("IDTIPO");
        else if (esAlguna(t, {"V_TA_Cajas"}))
            clave = QStringLiteral("IDCajas");
        fija(esAlguna(t, {"V_TA_Tecnicos"}) ? "NOMBRE" : "DESCRIPCION", clave, "");
    } else if (esAlguna(t,
                        {"P_TA_NIVELESTUDIO", "P_TA_CONOCIMIENTOS", "P_TA_Categorizacion",
                         "P_TA_CentroMedico", "P_TA_FormasDePago", "P_MA_Empresas",
                         "P_TA_ZONARESIDENCIA", "P_TA_ObraSocial", "P_TA_MotivoEgreso",
                         "P_TA_Grupos", "P_TA_EstadoBusqueda", "P_TA_Areas", "P_TA_IDIOMAS",
                         "P_TA_TITULOs", "P_TA_ESTADOPOSTULANTE", "P_TA_Parentesco",
                         "P_TA_EstadoCivil"})) {
        fija(esAlguna(t, {"P_MA_Empresas"}) ? "NombreEmpresa" : "Descripcion",
             claveDerivada(t, 5, !esAlguna(t, {"P_TA_Areas"})), "");
    } else if (esAlguna(t, {"P_SINDICATOS"})) {
        fija("Descripcion", "IdSindicato", "");
    } else if (esAlguna(t, {"P_TA_Funciones"})) {
        fija("DESCRIPCION", claveDerivada(t, 5, false), "");
    } else if (esAlguna(t,
                        {"TA_Categoria", "TA_Deposito", "TA_MotivoStock", "TA_TipoArticulo",
                         "TA_Rubros"})) {
        fija("DESCRIPCION",
             esAlguna(t, {"TA_TipoArticulo"}) ? QStringLiteral("IDTIPO")
                                              : claveDerivada(t, 3, true),
             "");
    } else if (esAlguna(t, {"P_MA_Clientes"})) {
        fija("RAZON_SOCIAL", "IDCLIENTE", "");
    } else if (esAlguna(t, {"TA_Cpte"})) {
        fija("DESCRIPCION", "CODIGO", "DESCRIPCION");
    } else if (esAlguna(t, {"V_TA_VENDEDORES"})) {
        fija("NOMBRE", "idvendedor", "NOMBRE");
    } else if (esAlguna(t, {"V_MA_ARTICULOS"})) {
        fija("DESCRIPCION", claveDerivada(t, 5, true), "DESCRIPCION");
    } else if (esAlguna(t, {"V_MV_COTIZAR"})) {
        fija("COT_OBSERVACIONES", "IDARTICULO", "COT_OBSERVACIONES");
    } else if (esAlguna(t, {"MA_ARTICULOS"})) {
        fija("DESCRIPCION", claveDerivada(t, 3, true), "DESCRIPCION");
    } else if (esAlguna(t, {"MA_MODELOS"})) {
        fija("NOMBRE", "NOMBRE", "NOMBRE");
    } else if (esAlguna(t, {"MA_CHOFERES"})) {
        fija("APELLIDO, NOMBRES", "CODIGO", "NOMBRES");
    } else if (esAlguna(t, {"MA_DESTINATARIOS"})) {
        fija("NOMBRE", "CODIGO", "NOMBRE");
    } else if (esAlguna(t, {"MA_VEHICULOS"})) {
        fija("PATENTE,TIPO_VEHICULO,MODELO,TIPO", "PATENTE", "MODELO");
    } else if (esAlguna(t, {"MV_EJERCICIOS"})) {
        fija("DESCRIPCION", "PERIODO", "DESCRIPCION");
    } else if (esAlguna(t, {"TA_USUARIOS"})) {
        fija("NOMBRE", "NOMBRE", "");
    } else if (empieza(t, "TA_")) {
        fija("DESCRIPCION", "CODIGO", "DESCRIPCION");
    } else if (empieza(t, "MA_") || empieza(t, "PLANOR")) {
        if (seis == QLatin1String("MA_PRO") || seis == QLatin1String("MA_VEN")
            || seis == QLatin1String("MA_TRA") || seis == QLatin1String("MA_CON")
            || seis == QLatin1String("MA_AGE"))
            fija("Razon_Social", "Codigo", "Razon_Social");
        else if (seis == QLatin1String("MA_CLI"))
            fija("Razon_Social", "Codigo", "Codigo_sucursal");
        else
            fija("Descripcion", "Codigo", "Descripcion");
    } else if (empieza(t, "[MA") && seis == QLatin1String("[MA_CA")) {
        fija("nombre", "Codigo", "nombre");
    } else if (empieza(t, "MV_") && seis == QLatin1String("MV_PRO")) {
        fija("ASUNTO", "ID", "ASUNTO");
    }
    if (esAlguna(t, {"ta_codigospostales"}))
        fija("LOCALIDAD", "cp", "LOCALIDAD");
}

bool MascaraDisponible()
{
    const QString ruta = suite::utilGeneral().AgregaBarra(platform::ProgramFolder())
        + QStringLiteral("consultas.qvr");
    return data::ExisteArchivo(ruta)
        && !esAlguna(platform::ExeName(), {"tovrin", "vrq", "QVTRANS"});
}

void QConsulta(QString &Tabla, QString &CampoDescripcion, QString &Codigo, QString &CampoExtra,
               bool ConsultaSinMascara, QString &Where)
{
    CatalogoQConsulta(Tabla, CampoDescripcion, Codigo, CampoExtra);
    Lib_ClsCons3 &consulta = gConsulta();
    if (MascaraDisponible()) {
        if (esAlguna(Tabla, {"VT_CLIENTES", "VT_PROVEEDORES"}))
            Codigo = QStringLiteral("CODIGO");
        const QString sentencia = QStringLiteral("select ") + CampoDescripcion + u',' + Codigo
            + QStringLiteral(" from ") + Tabla + u' ' + Where;
        consulta.CampoDevuelto = Codigo;
        if (!CampoExtra.isEmpty())
            consulta.CmpsDevueltos.append(CampoExtra);
        QString campoBusqueda;
        consulta.ConsultaSearch(Tabla, &consulta.CmpsDevueltos, QString(), &campoBusqueda, &Where,
                                sentencia, false, QString());
        if (!consulta.ValorDevuelto.isEmpty()) {
            Codigo = consulta.ValorDevuelto;
            if (consulta.Valores && !consulta.Valores->isEmpty())
                CampoExtra = consulta.Valores->first();
        } else {
            Codigo.clear();
            CampoExtra.clear();
        }
        return;
    }
    if (!ConsultaSinMascara)
        return;
    if (platform::Trim(CampoDescripcion).isEmpty())
        CampoDescripcion = QStringLiteral(" * ");
    consulta.CampoDevuelto = Codigo;
    consulta.ConsultaSearch(QStringLiteral("select ") + CampoDescripcion + u',' + Codigo
                            + QStringLiteral(" from ") + Tabla + u' ' + Where);
    Codigo = consulta.ValorDevuelto;
}

} // namespace query
