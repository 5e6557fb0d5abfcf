// The key columns by which a replicated row is found on a target.

#include "Destinos.h"
#include "ModGruposEmp.h"

#include "platform/Text.h"
#include "platform/Vb.h"

#include <QHash>

#include <initializer_list>

namespace replication {

namespace {

using Claves = std::array<QString, 8>;

// Fills places from 0 in the order given and leaves the rest as empty strings; MV_APLICACION and
// MV_ASIENTOS below fill all eight.
Claves claves(std::initializer_list<const char *> nombres)
{
    Claves c;
    size_t i = 0;
    for (const char *n : nombres)
        c[i++] = QString::fromLatin1(n);
    return c;
}

// Tables whose key columns are fixed, by upper-case name.
const QHash<QString, Claves> &tablasFijas()
{
    // Built once on first use; table names are stored upper-cased so the upper-cased lookup in
    // ObtieneCamposClave matches any spelling, while the key column names keep the case written
    // here.
    static const QHash<QString, Claves> tabla = [] {
        QHash<QString, Claves> t;
        const auto add = [&t](const char *nombre, std::initializer_list<const char *> c) {
            t.insert(QString::fromLatin1(nombre).toUpper(), claves(c));
        };
        add("V_TA_CategoriaArticulo", {"IdCategoria"});
        add("s_ta_equiv", {"IDARTICULO", "IDUNIDAD", "IDUNIDAD_EQUIV"});
        add("V_MA_ARTCATREL", {"IDARTICULO", "IDCATEGORIA"});
        add("V_TA_INTERODBC", {"Proveedor"});
        add("AC_VENTASDIARIA", {"UNEGOCIO", "FECHA", "IDARTICULO"});
        add("AC_VENTASMES", {"UNEGOCIO", "FECHA", "IDARTICULO"});
        add("ta_cai", {"cuenta", "cai", "vencimiento", "tc", "Sucursal", "Letra"});
        add("V_TA_Cpte", {"CODIGO", "TALONARIO"});
        add("V_TA_PERCEPCION", {"IDPERCEPCION"});
        add("V_TA_RETENCIONES", {"IDRETENCION"});
        add("V_ta_PoliticaPrecios", {"codigo"});
        add("V_TA_TarifaFlete", {"IdTarifaFlete"});
        add("V_TA_UnidadNegocio", {"Codigo"});
        add("V_TA_FAMILIAS", {"IdFamilia"});
        add("V_TA_FAMILIAS_USUARIOS", {"GrupoUser", "IdFamilia"});
        add("P_SINDICATOS", {"IdSindicato"});
        add("P_MA_Clientes", {"IDCLIENTE"});
        // A fixed entry is found before the TA_ family rule, which would key this table by CODIGO
        // alone.
        add("TA_Cpte", {"CODIGO", "DESCRIPCION"});
        add("MA_MODELOS", {"TIPO_REG", "NOMBRE", "SECUENCIA"});
        add("MA_CHOFERES", {"CODIGO", "NOMBRES"});
        add("MA_DESTINATARIOS", {"CODIGO", "NOMBRE"});
        add("MA_VEHICULOS", {"PATENTE", "MODELO"});
        add("MA_CONTACTOS_CUENTAS", {"IDCONTACTO", "CUENTA"});
        // Listed here, MA_CONTACTOS is found before clavesMA, whose "Ma_con" rule would give it
        // "id".
        add("MA_CONTACTOS", {"IDCONTACTO"});
        add("MV_EJERCICIOS", {"PERIODO"});
        // Without this entry the TA_ family default would give CODIGO.
        add("TA_USUARIOS", {"NOMBRE", "GRUPO"});
        add("MV_APLICACION",
            {"CUENTA", "TC", "SUCURSAL", "NUMERO", "LETRA", "TCO_ORIGEN", "IDCOMPROBANTE_ORIGEN",
             "IDCOMPROBANTE_PRINT"});
        // The bracketed column stays as written, a delimited T-SQL name for a column whose name
        // holds a space.
        add("MV_ASIENTOS",
            {"CUENTA", "SECUENCIA", "TC", "SUCURSAL", "NUMERO", "LETRA", "[NUMERO ASIENTO]",
             "MES_OPERATIVO"});
        add("MV_ASIENTOSCCOSTO",
            {"PERIODO", "MES_OPERATIVO", "[NUMERO ASIENTO]", "CUENTA", "SECUENCIA", "CCOSTO",
             "TIPO_REG"});
        // PLANORCCOSTO, PLANORCCOSTO_UNEG and PLANOR_CCDIST are found here before the PLANOR
        // family rule, which would give them CODIGO alone.
        add("PLANORCCOSTO", {"CODIGO", "CCOSTO"});
        // The table's own key, in the order the cost-centre window passes its values
        // (account, business unit, cost centre): a delete of one unit's lines must not
        // take the business unit for a cost centre.
        add("PLANORCCOSTO_UNEG", {"CODIGO", "UNEGOCIO", "CCOSTO"});
        add("PLANOR_CCDIST", {"ID"});
        add("TA_REPORTES", {"NOMBRE"});
        add("v_ta_input_compras", {"IdMotivoCpra", "CondIva"});
        add("v_ta_input_ventas", {"IdMotivoVta", "CondIva"});
        add("v_ta_colores", {"Color"});
        add("v_ta_ctrl_chequeras", {"idbanco", "Serie", "Talonario"});
        add("v_ta_cuentascomision", {"id"});
        add("v_ta_interfaces", {"nombre"});
        add("V_TA_Interfaces_Detalle", {"INTERFACE", "NOMBRE_CAMPO"});
        add("V_TA_Interfaces_asignacionCampos",
            {"INTERFACE", "CAMPO_ORIGEN", "CAMPO_TABLA", "TABLA_ORIGEN", "CAMPO"});
        add("V_TA_Interfaces_EquiSueldo", {"TIPO", "SECUENCIA"});
        add("V_TA_Interfaces_Equivalencia", {"INTERFACE", "CAMPO_ORIGEN", "CAMPO"});
        add("V_TA_INTERFACES_FILTROS", {"NOMBRE_INTERFACE", "CAMPO"});
        add("v_ta_vendedores", {"idvendedor"});
        add("v_ta_vendedorescm", {"idvendedor"});
        add("P_MA_FAMILIAR", {"IDEMPRESA", "LEGAJO", "APELLIDO", "NOMBRE"});
        add("P_MA_LEGAJOS", {"IDEMPRESA", "LEGAJO"});
        add("V_MA_INSUMOS", {"IDARTICULO", "IDARTICULOINSUMO"});
        add("V_MA_PRECIOS", {"IDLISTA", "TipoLista", "IDARTICULO"});
        add("V_MA_PRECIOSCAB", {"IDLISTA", "TIPOLISTA"});
        add("V_MV_STATUS", {"TC", "IDCOMPROBANTE", "IDTAREA", "FECHAHORA"});
        add("V_MV_CPTE", {"TC", "IDCOMPROBANTE", "IDCOMPLEMENTO"});
        add("V_MV_CPTE_ELECTRONICOS", {"TC", "IDCOMPROBANTE", "IDREQUERIMIENTO"});
        add("V_MV_CPTE_OBSERV", {"TC", "IDCOMPROBANTE", "IDCOMPLEMENTO", "SECUENCIA"});
        add("V_MV_CPTEACCIONES",
            {"TC", "IDCOMPROBANTE", "IDCOMPLEMENTO", "TIPO_ACCION", "FECHAHORA", "SYSTEMUSER"});
        add("V_MV_CPTEDOC", {"TC", "IDCOMPROBANTE", "IDCOMPLEMENTO", "DOCUMENTO"});
        add("V_MV_CPTEENCOMISION", {"TC", "IDCOMPROBANTE", "IDCOMPLEMENTO", "CUENTA", "IMPORTE"});
        add("V_MV_CPTEINSUMOS",
            {"TC", "IDCOMPROBANTE", "IDCOMPLEMENTO", "IDARTICULO", "SECUENCIA"});
        add("V_MV_CPTETAREAS", {"TC", "IDCOMPROBANTE", "IDCOMPLEMENTO", "IDTAREA", "SECUENCIA"});
        add("V_MV_CPTETERCEROS", {"TC", "IDCOMPROBANTE", "IDCOMPLEMENTO", "CUENTA", "DETALLE"});
        add("C_MV_CPTE", {"TC", "IDCOMPROBANTE", "CUENTA"});
        add("C_MV_CPTE_OBSERV", {"TC", "IDCOMPROBANTE", "CUENTA", "TIPO_OBS"});
        add("C_MV_CPTEINSUMOS", {"TC", "IDCOMPROBANTE", "CUENTA", "IDARTICULO", "CANTIDAD"});
        add("C_MV_CPTETAREAS", {"TC", "IDCOMPROBANTE", "CUENTA", "IDTAREA", "HORAS"});
        add("P_MV_CTROLHORARIOS", {"IDEMPRESA", "LEGAJO", "FECHAOPERATIVA"});
        add("P_MV_LIQUIDACIONES", {"EMPRESA", "NRO_LiQ", "LEGAJO", "PRIORIDAD", "CONCEPTO"});
        add("P_MV_LIQUIDACIONESCAB", {"EMPRESA", "NRO_LiQ", "LEGAJO"});
        add("V_MV_COMANDA", {"COMANDA", "IDCOMPROBANTE", "IDCOMPROBANTEG"});
        add("V_MV_PRECIOSHIS", {"FECHAHORA", "IDARTICULO", "USUARIO"});
        add("V_MV_STOCK", {"TC", "IDCOMPROBANTE", "IDCOMPLEMENTO", "SECUENCIA", "IDARTICULO"});
        return t;
    }();
    return tabla;
}

// Code tables whose key is "ID" and a part of the name as the caller wrote it.
struct NombreDerivado {
    const char *prefijo; // the part taken follows the first occurrence of this
    int desde;           // or, when no prefix, starts at this 1-based character
    bool quitaS;         // a last "S" (either case) is dropped
    const char *fija;    // a fixed column instead, when not null
    const char *segunda; // a second key column, when not null
};

// Built once with upper-cased names like the fixed table; every name in a group shares one rule,
// and columnaDerivada works the column out from the caller's own spelling of the name.
const QHash<QString, NombreDerivado> &tablasDerivadas()
{
    static const QHash<QString, NombreDerivado> tabla = [] {
        QHash<QString, NombreDerivado> t;
        const auto grupo = [&t](std::initializer_list<const char *> nombres, NombreDerivado d) {
            for (const char *n : nombres)
                t.insert(QString::fromLatin1(n).toUpper(), d);
        };
        // "V_TA_Bancos" takes "Bancos" after the prefix, drops the S and gives "IDBanco";
        // "V_TA_Unidad" has no S to drop and gives "IDUnidad".
        const NombreDerivado pventa{"V_TA_", 0, true, nullptr, nullptr};
        grupo({"V_TA_Bancos", "V_TA_MotivoVta", "V_TA_MotivoCpra", "V_TA_Deposito",
               "V_TA_Tecnicos", "V_TA_Tareas", "V_TA_Unidad", "V_TA_Rubros", "V_TA_MotivoStock",
               "V_TA_CATEGORIA", "V_TA_DESTINO", "V_TA_ORIGEN"},
              pventa);
        // A fixed column means the name itself plays no part in the key.
        grupo({"V_TA_Cajas"}, {nullptr, 0, false, "IDCajas", nullptr});
        grupo({"V_TA_TipoArticulo", "TA_TipoArticulo"}, {nullptr, 0, false, "IDTIPO", nullptr});
        grupo({"V_TA_CPRA_VTA"}, {nullptr, 0, false, "IDCOND_CPRA_VTA", nullptr});
        // Starting at character 6 skips the five-character "P_TA_" or "P_MA_": "P_TA_EstadoCivil"
        // gives "IDEstadoCivil" and "P_MA_Empresas" gives "IDEmpresa".
        grupo({"P_TA_NIVELESTUDIO", "P_TA_CONOCIMIENTOS", "P_TA_Categorizacion",
               "P_TA_CentroMedico", "P_TA_FormasDePago", "P_MA_Empresas", "P_TA_ZONARESIDENCIA",
               "P_TA_ObraSocial", "P_TA_MotivoEgreso", "P_TA_Grupos", "P_TA_EstadoBusqueda",
               "P_TA_IDIOMAS", "P_TA_TITULOs", "P_TA_ESTADOPOSTULANTE", "P_TA_Parentesco",
               "P_TA_EstadoCivil"},
              {nullptr, 6, true, nullptr, nullptr});
        // These names keep their final S: "P_TA_Areas" gives "IDAreas".
        grupo({"P_TA_Areas", "P_TA_Funciones"}, {nullptr, 6, false, nullptr, nullptr});
        // These TA_ names are looked up before the TA_ family, so "TA_Rubros" is keyed by
        // "IDRubro" and not by CODIGO.
        grupo({"TA_Categoria", "TA_Deposito", "TA_MotivoStock", "TA_Rubros"},
              {"TA_", 0, true, nullptr, nullptr});
        grupo({"V_MA_ARTICULOS"}, {"V_MA_", 0, true, nullptr, nullptr});
        // "MA_ARTICULOS" gives "IDARTICULO" and a second key, DESCRIPCION, and it is found before
        // clavesMA's default of Codigo.
        grupo({"MA_ARTICULOS"}, {"MA_", 0, true, nullptr, "DESCRIPCION"});
        return t;
    }();
    return tabla;
}

QString columnaDerivada(const QString &nombre, const NombreDerivado &d)
{
    if (d.fija)
        return QString::fromLatin1(d.fija);
    QString parte;
    if (d.prefijo) {
        const QString prefijo = QString::fromLatin1(d.prefijo);
        // The name matched a listed one ignoring case, so the prefix is always found, here at
        // position 0.
        parte = nombre.mid(nombre.indexOf(prefijo, 0, Qt::CaseInsensitive) + prefijo.size());
    } else {
        // desde counts from 1, and QString::mid counts from 0.
        parte = nombre.mid(d.desde - 1);
    }
    // Only one trailing S goes, either case, so "Rubros" becomes "Rubro".
    if (d.quitaS && parte.endsWith(QLatin1Char('S'), Qt::CaseInsensitive))
        parte.chop(1);
    // The derived part keeps the caller's case: "v_ta_bancos" gives "IDbanco".
    return QStringLiteral("ID") + parte;
}

// Tables of the configuration family ("TA_...") whose key is not CODIGO.
Claves clavesTA(const QString &n)
{
    // Each test compares the whole name ignoring case. No two listed names are equal, so their
    // order does not change any result.
    if (platform::EqualsIgnoringCase(n, "ta_configuracion"))
        return claves({"Clave"});
    if (platform::EqualsIgnoringCase(n, "ta_cotizacion"))
        return claves({"FECHA_HORA"});
    if (platform::EqualsIgnoringCase(n, "ta_config_form"))
        return claves({"Formulario", "Usuario", "TipoObjeto", "Nombre"});
    if (platform::EqualsIgnoringCase(n, "TA_CONFIG_IMP_CPTE"))
        return claves({"tc", "letra", "usuario"});
    if (platform::EqualsIgnoringCase(n, "TA_LOGOS"))
        return claves({"IDLOGO"});
    if (platform::EqualsIgnoringCase(n, "ta_cuentasiva"))
        return claves({"CFI_IVARI"});
    if (platform::EqualsIgnoringCase(n, "ta_menu"))
        return claves({"Menu", "Clave"});
    if (platform::EqualsIgnoringCase(n, "TA_RANGOS_DATOS_ADIC"))
        return claves({"DESCRIPCION"});
    if (platform::EqualsIgnoringCase(n, "TA_TAREAS"))
        return claves({"USUARIO", "SISTEMA", "TAREA"});
    if (platform::EqualsIgnoringCase(n, "TA_VISTAS"))
        return claves({"Nombre", "Campo", "TipoVista"});
    if (platform::EqualsIgnoringCase(n, "TA_MONEDAS_BILLETE"))
        return claves({"CUENTA", "DENOMINACION"});
    // Any other TA_ table not found in the fixed or derived tables is keyed by CODIGO.
    return claves({"CODIGO"});
}

Claves clavesPlanor(const QString &n)
{
    // Covers every name starting with PLANOR that the fixed table did not take; unlisted ones fall
    // back to codigo.
    if (platform::EqualsIgnoringCase(n, "PLANOR_USUARIOS"))
        return claves({"GrupoUser", "Cuenta"});
    if (platform::EqualsIgnoringCase(n, "PLANOR"))
        return claves({"codigo"});
    if (platform::EqualsIgnoringCase(n, "PLANORSUC"))
        return claves({"CODIGO", "SUCURSAL"});
    if (platform::EqualsIgnoringCase(n, "PLANOR_AUTOCPTES"))
        return claves({"CUENTA", "SUCURSALCUENTA"});
    if (platform::EqualsIgnoringCase(n, "PLANOR_SALDOS"))
        return claves({"CUENTA", "IDVENDEDOR"});
    return claves({"CODIGO"});
}

Claves clavesMA(const QString &n)
{
    // The tests on the first six characters run before the full-name tests. Any name starting with
    // one of those prefixes takes the family's keys, such as Codigo and Codigo_sucursal for
    // MA_CLI.
    const QString seis = n.left(6);
    if (platform::IsOneOf(seis, {"MA_PRO", "MA_VEN", "MA_TRA", "MA_AGE"}))
        return claves({"Codigo", "Razon_Social"});
    if (platform::EqualsIgnoringCase(seis, "MA_CLI"))
        return claves({"Codigo", "Codigo_sucursal"});
    if (platform::EqualsIgnoringCase(seis, "Ma_con"))
        return claves({"id"});
    if (platform::EqualsIgnoringCase(seis, "ma_est"))
        return claves({"ID"});
    if (platform::EqualsIgnoringCase(n, "MA_ClavePIN"))
        return claves({"CUENTA", "MOTIVO", "FECHASOLICITUD"});
    if (platform::EqualsIgnoringCase(n, "MA_SUBDIARIOSCOMPROBANTES"))
        return claves({"SUBDIARIO", "TC"});
    if (platform::EqualsIgnoringCase(n, "MA_CALENDARIO"))
        return claves({"FECHA"});
    if (platform::IsOneOf(n,
                          {"MA_CASH_CONTROL", "MA_CASH-DETALLE", "MA_CASH_PROYECTADO",
                           "MA_CASH_CTAS_PRINCIPALES"}))
        return claves({"ID"});
    if (platform::EqualsIgnoringCase(n, "MA_CASH-GRUPO"))
        return claves({"CODIGO_CASH"});
    // Any MA_ name matching no rule above, and not found earlier in the fixed or derived tables,
    // is keyed by Codigo.
    return claves({"Codigo"});
}

} // namespace

std::array<QString, 8> ObtieneCamposClave(const QString &Tabla)
{
    // The "@ADMIN_" marker is removed before any lookup, so "@ADMIN_TA_Rubros" and "TA_Rubros"
    // both get "IDRubro".
    const QString n = platform::Replace(Tabla, QStringLiteral("@ADMIN_"), QString());
    // The upper-cased copy is only for the hash lookups; n keeps the caller's spelling for
    // columnaDerivada.
    const QString mayus = n.toUpper();

    // Lookup order matters: fixed names first, then derived names, then the family prefixes, so a
    // listed name overrides its family's rule.
    if (const auto it = tablasFijas().constFind(mayus); it != tablasFijas().constEnd())
        return *it;
    if (const auto it = tablasDerivadas().constFind(mayus); it != tablasDerivadas().constEnd()) {
        Claves c;
        c[0] = columnaDerivada(n, *it);
        // Of the derived entries, only MA_ARTICULOS has a second column.
        if (it->segunda)
            c[1] = QString::fromLatin1(it->segunda);
        return c;
    }
    if (platform::StartsWithIgnoringCase(n, "TA_"))
        return clavesTA(n);
    if (platform::StartsWithIgnoringCase(n, "PLANOR"))
        return clavesPlanor(n);
    if (platform::StartsWithIgnoringCase(n, "MA_"))
        return clavesMA(n);
    // A name starting with "[" never meets the "MA_" test above. Only names starting "[MA_CA" get
    // keys, and any other "[MA" name gets none.
    if (platform::StartsWithIgnoringCase(n, "[MA"))
        return platform::StartsWithIgnoringCase(n, "[MA_CA") ? claves({"Codigo", "nombre"})
                                                             : Claves{};
    // Of the MV_ names not in the fixed table, only those starting MV_PRO or MV_AGE have keys.
    if (platform::StartsWithIgnoringCase(n, "MV_")) {
        if (platform::StartsWithIgnoringCase(n, "MV_PRO"))
            return claves({"ID", "ASUNTO"});
        if (platform::StartsWithIgnoringCase(n, "MV_AGE"))
            return claves({"ID"});
    }
    // An array of empty strings means no key columns are known for the table.
    return Claves{};
}

std::array<QString, 6> ColumnasDeValores(const QString &Tabla)
{
    // As the replication reads the call: the access rows, named in the singular, give the
    // account first, while the table's key has the group first.
    const QString n = platform::Replace(Tabla, QStringLiteral("@ADMIN_"), QString());
    // Only the singular name, compared whole and ignoring case, is read this way;
    // "PLANOR_USUARIOS" itself keeps the table's order.
    const bool acceso = platform::EqualsIgnoringCase(n, "PLANOR_USUARIO");
    const std::array<QString, 8> claves =
        ObtieneCamposClave(acceso ? QStringLiteral("PLANOR_USUARIOS") : n);
    std::array<QString, 6> columnas;
    // Only the first six keys are copied, so MV_APLICACION's seventh and eighth columns do not
    // appear here.
    for (size_t i = 0; i < 6; ++i)
        columnas[i] = claves[i];
    if (acceso)
        std::swap(columnas[0], columnas[1]);
    return columnas;
}

} // namespace replication
