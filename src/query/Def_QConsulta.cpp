#include "Def_QConsulta.h"

#include "Lib_ClsCons3.h"

#include "data/BasesRegistradas.h"
#include "lookup/CatalogoTablas.h"
#include "platform/Runtime.h"
#include "platform/Text.h"
#include "platform/Vb.h"
#include "suite/UtilGeneral.h"

#include <initializer_list>

namespace query {

void CatalogoQConsulta(QString &Tabla, QString &CampoDescripcion, QString &Codigo,
                       QString &CampoExtra)
{
    const lookup::CatalogueRow *row =
        lookup::findCatalogueRow(Tabla, lookup::CatalogueReader::QueryResolver);
    if (!row || !row->description)
        return;
    CampoDescripcion = QString::fromLatin1(row->description);
    Codigo = lookup::keyColumn(*row, Tabla);
    CampoExtra = QString::fromLatin1(row->extra);
    if (row->renameTo)
        Tabla = QString::fromLatin1(row->renameTo);
}

bool MascaraDisponible()
{
    const QString ruta = suite::utilGeneral().AgregaBarra(platform::ProgramFolder())
        + QStringLiteral("consultas.qvr");
    return data::ExisteArchivo(ruta)
        && !platform::IsOneOf(platform::ExeName(), {"tovrin", "vrq", "QVTRANS"});
}

void QConsulta(QString &Tabla, QString &CampoDescripcion, QString &Codigo, QString &CampoExtra,
               bool ConsultaSinMascara, QString &Where)
{
    CatalogoQConsulta(Tabla, CampoDescripcion, Codigo, CampoExtra);
    Lib_ClsCons3 &consulta = gConsulta();
    if (MascaraDisponible()) {
        if (platform::IsOneOf(Tabla, {"VT_CLIENTES", "VT_PROVEEDORES"}))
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
