#include "CatalogoTablas.h"

namespace lookup {

namespace {

using R = CatalogueReader;
using E = CatalogueEffect;
constexpr R kControl = R::LookupControl;
constexpr R kBrowse = R::QueryResolver;

// Whole names come first, then the name parts; within the parts a longer one before the
// shorter one it begins with.
constexpr CatalogueRow kRows[] = {
    table("vt_clientes", "Razon_Social", "Codigo"),
    table("vt_proveedores", "Razon_Social", "Codigo"),
    table("V_TA_Cpte", "Descripcion", "Codigo").renaming("VT_TA_Cpte"),
    table("TA_COMPROBANTES", "Descripcion", "Codigo").renaming("VT_TA_Cpte"),
    table("V_TA_PERCEPCION", "DESCRIPCION", "IDPERCEPCION"),
    table("V_TA_RETENCIONES", "DESCRIPCION", "IDRETENCION"),
    table("V_TA_UNIDADNEGOCIO", "DESCRIPCION", "CODIGO"),
    table("V_ta_PoliticaPrecios", "Descripcion", "codigo"),
    table("V_TA_CATEGORIAARTICULO", "DESCRIPCION", "idcategoria"),
    // The point-of-sale views: "ID" and what follows "V_TA_", a plural S dropped.
    table("V_TA_ORIGEN", "DESCRIPCION", stem(5)),
    table("V_TA_DESTINO", "DESCRIPCION", stem(5)),
    table("V_TA_CATEGORIA", "DESCRIPCION", stem(5)),
    table("V_TA_CPRA_VTA", "DESCRIPCION", "IDCOND_CPRA_VTA"),
    table("V_TA_MotivoStock", "DESCRIPCION", stem(5)),
    table("V_TA_Rubros", "DESCRIPCION", stem(5)),
    table("V_TA_TipoArticulo", "DESCRIPCION", "IDTIPO"),
    table("V_TA_Unidad", "DESCRIPCION", stem(5)),
    table("V_TA_Tareas", "DESCRIPCION", stem(5)),
    table("V_TA_Tecnicos", "NOMBRE", stem(5)),
    table("V_TA_Deposito", "DESCRIPCION", stem(5)),
    table("V_TA_MotivoCpra", "DESCRIPCION", stem(5)),
    table("V_TA_MotivoVta", "DESCRIPCION", stem(5)),
    table("V_TA_Bancos", "DESCRIPCION", stem(5)),
    table("V_TA_Cajas", "DESCRIPCION", "IDCajas"),
    // The personnel tables: "ID" and the name from its sixth character on.
    table("P_TA_EstadoCivil", "Descripcion", stem(5)),
    table("P_TA_Parentesco", "Descripcion", stem(5)),
    table("P_TA_ESTADOPOSTULANTE", "Descripcion", stem(5)),
    table("P_TA_TITULOs", "Descripcion", stem(5)),
    table("P_TA_IDIOMAS", "Descripcion", stem(5)),
    table("P_TA_Areas", "Descripcion", stemKeepingS(5)),
    table("P_TA_EstadoBusqueda", "Descripcion", stem(5)),
    table("P_TA_Grupos", "Descripcion", stem(5)),
    table("P_TA_MotivoEgreso", "Descripcion", stem(5)),
    table("P_TA_ObraSocial", "Descripcion", stem(5)),
    table("P_TA_ZONARESIDENCIA", "Descripcion", stem(5)),
    table("P_MA_Empresas", "NombreEmpresa", stem(5)),
    table("P_TA_FormasDePago", "Descripcion", stem(5)),
    table("P_TA_CentroMedico", "Descripcion", stem(5)),
    table("P_TA_Categorizacion", "Descripcion", stem(5)),
    table("P_TA_CONOCIMIENTOS", "Descripcion", stem(5)),
    table("P_TA_NIVELESTUDIO", "Descripcion", stem(5)),
    table("P_SINDICATOS", "Descripcion", "IdSindicato"),
    table("P_TA_Funciones", "DESCRIPCION", stemKeepingS(5)),
    // The stock tables: "ID" and what follows "TA_".
    table("TA_Rubros", "DESCRIPCION", stem(3)),
    table("TA_TipoArticulo", "DESCRIPCION", "IDTIPO"),
    table("TA_MotivoStock", "DESCRIPCION", stem(3)),
    table("TA_Deposito", "DESCRIPCION", stem(3)),
    table("TA_Categoria", "DESCRIPCION", stem(3)),
    table("P_MA_Clientes", "RAZON_SOCIAL", "IDCLIENTE"),
    table("TA_Cpte", "DESCRIPCION", "CODIGO").withExtra("DESCRIPCION"),
    table("V_MA_MANTENIMIENTOS", "DESCRIPCION", "CODIGO").onlyFor(kControl),
    table("V_TA_VENDEDORES", "NOMBRE", "idvendedor").withExtra("NOMBRE"),
    table("V_MA_ARTICULOS", "DESCRIPCION", stem(5)).withExtra("DESCRIPCION").with(E::Articles),
    table("V_MV_COTIZAR", "COT_OBSERVACIONES", "IDARTICULO").withExtra("COT_OBSERVACIONES"),
    table("MA_ARTICULOS", "DESCRIPCION", stem(3)).withExtra("DESCRIPCION"),
    table("MA_MODELOS", "NOMBRE", "NOMBRE").withExtra("NOMBRE"),
    // The type-ahead list shows one column of drivers; the browse shows both names.
    table("MA_CHOFERES", "APELLIDO", "CODIGO").onlyFor(kControl),
    table("MA_CHOFERES", "APELLIDO, NOMBRES", "CODIGO").withExtra("NOMBRES").onlyFor(kBrowse),
    table("MA_DESTINATARIOS", "NOMBRE", "CODIGO").withExtra("NOMBRE"),
    table("MA_VEHICULOS", "PATENTE,TIPO_VEHICULO,MARCA,MODELO,TIPO", "PATENTE").onlyFor(kControl),
    table("MA_VEHICULOS", "PATENTE,TIPO_VEHICULO,MODELO,TIPO", "PATENTE")
        .withExtra("MODELO")
        .onlyFor(kBrowse),
    table("MV_EJERCICIOS", "DESCRIPCION", "PERIODO").withExtra("DESCRIPCION"),
    table("TA_USUARIOS", "NOMBRE", "NOMBRE"),
    table("SERIE", "Descripcion", "CodigoOpcional").searching("VT_MP_PAGOS").onlyFor(kControl),
    table("MPAGO", "Descripcion", "CodigoOpcional").searching("VT_MP_PAGOS").onlyFor(kControl),
    table("TC", "DESCRIPCION", "CODIGO")
        .renaming("TA_COMPROBANTES")
        .searching("TA_COMPROBANTES")
        .onlyFor(kControl),
    table("V_TA_MOTIVOS", "DESCRIPCION", "CODIGO").onlyFor(kControl),
    table("FECHA").with(E::DatePicker).onlyFor(kControl),
    table("ta_codigospostales", "LOCALIDAD", "cp").withExtra("LOCALIDAD").onlyFor(kBrowse),
    // The second copy of the vouchers' table is searched in the table itself.
    table("TA_COMPROBANTES_1", "DESCRIPCION", "CODIGO")
        .renaming("TA_COMPROBANTES")
        .searching("TA_COMPROBANTES")
        .onlyFor(kControl),
    table("FIS_TA_COMPROBANTES_1", "DESCRIPCION", "CODIGO")
        .renaming("TA_COMPROBANTES")
        .searching("TA_COMPROBANTES")
        .onlyFor(kControl),
    // A "FIS_" name is searched in the code table it prefixes.
    namesWith("FIS_TA_", 0, "DESCRIPCION", "CODIGO").cutting(4).onlyFor(kControl),
    namesWith("TA_", 0, "DESCRIPCION", "CODIGO").withExtra("DESCRIPCION"),
    namesWith("TA_", 4, "DESCRIPCION", "CODIGO").onlyFor(kControl),
    namesWith("PLANOR", 0, "Descripcion", "Codigo").withExtra("Descripcion"),
    namesWith("MA_PRO", 0, "Razon_Social", "Codigo").withExtra("Razon_Social"),
    namesWith("MA_VEN", 0, "Razon_Social", "Codigo").withExtra("Razon_Social"),
    namesWith("MA_TRA", 0, "Razon_Social", "Codigo").withExtra("Razon_Social"),
    namesWith("MA_CON", 0, "Razon_Social", "Codigo").withExtra("Razon_Social"),
    namesWith("MA_AGE", 0, "Razon_Social", "Codigo").withExtra("Razon_Social"),
    namesWith("MA_CLI", 0, "Razon_Social", "Codigo").withExtra("Codigo_sucursal"),
    namesWith("MA_", 0, "Descripcion", "Codigo").withExtra("Descripcion"),
    namesWith("[MA_CA", 0, "nombre", "Codigo").withExtra("nombre"),
    namesWith("[MA", 0),
    namesWith("MV_PRO", 0, "ASUNTO", "ID").withExtra("ASUNTO"),
    namesWith("MV_", 0),
};

bool matches(const CatalogueRow &row, const QString &name)
{
    const QLatin1String part(row.name);
    if (row.at < 0)
        return name.compare(part, Qt::CaseInsensitive) == 0;
    return name.mid(row.at, part.size()).compare(part, Qt::CaseInsensitive) == 0;
}

} // namespace

std::span<const CatalogueRow> catalogueRows()
{
    return kRows;
}

const CatalogueRow *findCatalogueRow(const QString &name, CatalogueReader reader)
{
    for (const CatalogueRow &row : kRows) {
        const bool readsIt = (unsigned(row.readers) & unsigned(reader)) != 0;
        if (readsIt && matches(row, name))
            return &row;
    }
    return nullptr;
}

QString keyColumn(const CatalogueRow &row, const QString &name)
{
    if (row.key.fixed)
        return QString::fromLatin1(row.key.fixed);
    QString key = QStringLiteral("ID") + name.mid(row.key.stemFrom);
    if (!row.key.keepFinalS && key.endsWith(u's', Qt::CaseInsensitive))
        key.chop(1);
    return key;
}

} // namespace lookup
