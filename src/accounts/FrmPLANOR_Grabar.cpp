// The save of the panel's account. Everything the save writes in the company database goes
// in one transaction: the configuration keys of its payment type, the credit-application
// voucher type, the account row, its default cost-centre row, the access rows of a new
// account, the audit row and the record of what the other databases must get. Replication,
// the tree node, the parent-title entry and the panel's reset follow only a committed save,
// so a failed save leaves nothing of itself anywhere.

#include "FrmPLANOR.h"

#include "Log.h"
#include "ModSolicitudCredito.h"
#include "RegistroCuenta.h"
#include "startup/VentanasDetalle.h"

#include "data/DB_Dll.h"
#include "data/SqlText.h"
#include "platform/Dialogs.h"
#include "platform/ErrorSteps.h"
#include "replication/Pendientes.h"
#include "rules/KXDLL.h"
#include "startup/KXStuffContable.h"
#include "startup/LBM_Common.h"
#include "startup/Sentencias.h"
#include "suite/UtilGeneral.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QScopedValueRollback>
#include <QRegularExpression>
#include <QRadioButton>
#include <QTableWidget>

#include <cstdlib>

namespace accounts {

namespace {

// The data layer's conversion error (letters where a number goes, a malformed date).
constexpr long kErrConversion = 3421;

const QString kComilla = QStringLiteral("'");
// What the user typed is stored as typed: a name or code reading "Null" is that text.
constexpr bool kTextoTecleado = false;
const QString kNumero = QStringLiteral("@");

// A check box's value as the stored flags take it: 0 off, 1 on, 2 undecided.
QString valorCaja(const QCheckBox *caja)
{
    switch (caja->checkState()) {
    case Qt::Checked:
        return QStringLiteral("1");
    case Qt::PartiallyChecked:
        return QStringLiteral("2");
    default:
        return QStringLiteral("0");
    }
}

// A value read from a column as it stands in a comparison, by the column's type; nothing
// for the columns that cannot be compared with "=" (long texts, binaries).
std::optional<QString> literalComparable(const QVariant &v, int tipo)
{
    if (v.isNull())
        return QString();
    switch (tipo) {
    case ado::adLongVarChar:
    case ado::adLongVarWChar:
    case ado::adLongVarBinary:
    case ado::adVarBinary:
    case ado::adBinary:
        return std::nullopt;
    default:
        break;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::SChar:
        return v.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QDateTime:
        if (v.toDateTime().time().msec() == 0)
            return suite::utilGeneral().FechaSQL(v.toDateTime());
        return u'\'' + v.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))
            + u'\'';
    case QMetaType::QDate:
        return suite::utilGeneral().FechaSQL(v.toDate());
    default:
        break;
    }
    const data::DB_Dll &db = data::gDB();
    if (db.ADONumeric(tipo) || db.ADOCurrency(tipo)) {
        static const QRegularExpression numero(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
        const QString t = v.toString().trimmed();
        return numero.match(t).hasMatch() ? std::optional<QString>(t) : std::nullopt;
    }
    return data::quotedLiteral(v.toString());
}

bool esSi(const QString &valor)
{
    return valor.trimmed().compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0;
}

// The values of a one-column query, in order.
QStringList leeColumna(const QString &sql)
{
    data::DB_Dll &db = data::gDB();
    ado::Recordset rs;
    db.AbrirRecordset(sql, rs, &db.gCnn(), ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true);
    QStringList valores;
    while (rs.State() == ado::adStateOpen && !rs.EOF_()) {
        valores << NuloComoVacio(rs.Fields(0).Value());
        rs.MoveNext();
    }
    db.CierraRecordset(rs);
    return valores;
}

bool hayFilas(const QString &sql)
{
    data::DB_Dll &db = data::gDB();
    ado::Recordset rs;
    db.AbrirRecordset(sql, rs, &db.gCnn(), ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true);
    const bool hay = rs.State() == ado::adStateOpen && !rs.EOF_();
    db.CierraRecordset(rs);
    return hay;
}

} // namespace

QString PrefijoTrasGrabar(const QString &Cuenta)
{
    const auto n = Cuenta.size();
    qint16 p = 0;
    if (n == startup::gLargoCuenta)
        p = startup::gLargoSubRubro;
    else if (n == startup::gLargoSubCuenta)
        p = startup::gLargoCuenta;
    else if (n == startup::gLargoSubRubro)
        p = startup::gLargoRubro;
    else if (n == startup::gLargoRubro)
        p = startup::gLargoSubCapitulo;
    return Cuenta.left(p);
}

QStringList GruposDeAcceso(const QString &Cuenta)
{
    QString condicion;
    for (int i = 1; i < Cuenta.size(); ++i) {
        if (i > 1)
            condicion += QStringLiteral(" or ");
        condicion += QStringLiteral(" cuenta = ") + data::quotedLiteral(Cuenta.left(i))
            + u' ';
    }
    if (condicion.trimmed().isEmpty())
        condicion = QStringLiteral(" CUENTA = '' ");
    QStringList grupos = leeColumna(QStringLiteral("SELECT GRUPOUSER FROM PLANOR_USUARIOS WHERE ")
                                    + condicion + QStringLiteral(" GROUP BY GRUPOUSER"));
    if (grupos.isEmpty() && Cuenta.size() == startup::gDigitosCapitulo) {
        for (const QString &g : leeColumna(
                 QStringLiteral("SELECT GRUPO FROM TA_USUARIOS GROUP BY GRUPO")))
            if (!g.isEmpty())
                grupos << g;
    }
    return grupos;
}

void FrmPLANOR::ActualizarDatos()
{
    const auto &uf = suite::utilForm();
    auto &ug = suite::utilGeneral();
    QString codigo;
    const bool completo = platform::RunSteps(
        {[&] {
            QLineEdit *caja = txt(uf.IndiceCampo(QStringLiteral("CODIGO"), txtfields));
            codigo = ug.QuitaCaracteres(caja ? caja->text() : QString(), QStringLiteral("-"))
                         .trimmed();
        }},
        [&](const platform::VbError &e) {
            lHayError = true;
            return ug.TrataError(e, std::nullopt, QStringLiteral("ActualizarDatos"));
        });
    if (!completo)
        return;
    if (codigo.size() > 15) {
        lHayError = true;
        platform::MsgBox(QStringLiteral("La longitud de la cuenta no puede superar los 15 "
                                        "caracteres!!!"),
                         platform::vbInformation, QStringLiteral("Atención"));
        return;
    }
    if (!lNuevo && !lModifica && lBorra)
        BorraCuenta(codigo);
    else
        GrabaCuenta(codigo);
}

void FrmPLANOR::guardaFilaCargada(bool conFila)
{
    m_filaCargada = {};
    if (!conFila || rsCuenta.State() != ado::adStateOpen || rsCuenta.EOF_())
        return;
    m_filaCargada.codigo = NuloComoVacio(rsCuenta.value(QStringLiteral("CODIGO"))).trimmed();
    for (int i = 0; i < rsCuenta.fieldCount(); ++i) {
        ado::Field &f = rsCuenta.Fields(i);
        m_filaCargada.columnas.insert(f.Name().toUpper(), {f.Name(), f.Value(), f.Type()});
    }
}

QString FrmPLANOR::condicionFilaCargada(const QString &Codigo) const
{
    if (m_filaCargada.codigo.compare(Codigo, Qt::CaseInsensitive) != 0) {
        qCWarning(lcAccounts) << "the change of" << Codigo << "has no loaded row to compare";
        return QString();
    }
    QString condicion = QStringLiteral("CODIGO = ") + data::quotedLiteral(Codigo);
    for (const startup::CampoValor &c : startup::gCamposValores) {
        QString nombre = c.Campo;
        if (nombre.startsWith(u'[') && nombre.endsWith(u']'))
            nombre = nombre.mid(1, nombre.size() - 2).replace(QStringLiteral("]]"),
                                                              QStringLiteral("]"));
        const auto it = m_filaCargada.columnas.constFind(nombre.toUpper());
        if (nombre.isEmpty() || it == m_filaCargada.columnas.constEnd())
            continue;
        const auto &[columna, valor, tipo] = *it;
        const std::optional<QString> literal = literalComparable(valor, tipo);
        if (!literal)
            continue;
        condicion += QStringLiteral(" AND ") + startup::NombreSql(columna)
            + (literal->isEmpty() ? QStringLiteral(" IS NULL") : QStringLiteral(" = ") + *literal);
    }
    return condicion;
}

void FrmPLANOR::recargaCambiada(const QString &Codigo)
{
    ado::Recordset rs;
    if (leeCuenta(Codigo, rs)) {
        platform::MsgBox(QStringLiteral("La cuenta ") + Codigo
                             + QStringLiteral(" fue modificada por otro usuario mientras la "
                                              "editaba y no se grabó.\r\nSe muestran sus datos "
                                              "actuales: revise los cambios y vuelva a grabar."),
                         platform::vbExclamation, QStringLiteral("Atención"));
        // Loaded as the user loads it, not checked as a save checks it; the panel's edits
        // were made on the old row and give way (the user has been told).
        const QScopedValueRollback<bool> sinGrabar(lGrabando, false);
        m_cuentaEnCarga.clear();
        m_panelModificado = false;
        Campo_Valida(indiceCodigo());
    } else {
        platform::MsgBox(QStringLiteral("La cuenta ") + Codigo
                             + QStringLiteral(" fue eliminada por otro usuario mientras la "
                                              "editaba y no se grabó.\r\nSi la graba nuevamente "
                                              "se dará de alta."),
                         platform::vbExclamation, QStringLiteral("Atención"));
        lNuevo = true;
        lModifica = false;
        m_filaCargada = {};
    }
    data::gDB().CierraRecordset(rs);
    lHayError = true;
}

void FrmPLANOR::GrabaCuenta(const QString &Codigo)
{
    using startup::AgregaCampo;
    const auto &uf = suite::utilForm();
    auto &ug = suite::utilGeneral();
    // What the save will write, collected before anything is written.
    QStringList previas;     // configuration keys and the voucher type
    QStringList sentencias{QString()};
    QStringList posteriores; // cost-centre and access rows
    QStringList grupos;      // the new account's access groups, for the replication
    replication::CambiosReplica cambios;
    QString tipoVista;
    bool conClaves = false;
    bool recogido = false;
    bool grabado = false;
    int cajaEnCurso = -1;
    const bool esNuevo = lNuevo;
    const bool esCambio = lModifica;
    const bool titulo = OptTipoCuenta[1]->isChecked();
    QLineEdit *cajaCodigo = txt(1);

    const auto detiene = [&](const QString &mensaje, int estilo, const QString &titulo) {
        lHayError = true;
        platform::MsgBox(mensaje, estilo, titulo);
    };

    const auto recoge = [&] {
        recogido = false;
        // The account was loaded from its row and the save's check no longer finds it:
        // someone else deleted it meanwhile, which a save must not undo unasked.
        if (esNuevo && !m_filaCargada.codigo.isEmpty()
            && m_filaCargada.codigo.compare(Codigo, Qt::CaseInsensitive) == 0) {
            recargaCambiada(Codigo);
            return;
        }
        previas.clear();
        posteriores.clear();
        grupos.clear();
        sentencias = QStringList{QString()};
        // The text boxes: a fresh pair list from box 0 on.
        for (int i = 0; i < txtfields.size(); ++i) {
            cajaEnCurso = i;
            QString campo = txtfields[i]->property(suite::UtilForm::PropDataField).toString();
            const QString texto = txt(i)->text();
            if (campo.compare(QLatin1String("CODIGO"), Qt::CaseInsensitive) == 0
                || campo.compare(QLatin1String("CODIGOOPCIONAL"), Qt::CaseInsensitive) == 0) {
                AgregaCampo(campo, ug.QuitaCaracteres(texto, QStringLiteral("-")).trimmed(),
                            kComilla, i == 0, kTextoTecleado);
            } else if (campo.compare(QLatin1String("CodTarjeta_ConcAuto"), Qt::CaseInsensitive)
                           == 0
                       || campo.compare(QLatin1String("CuentaPrincipal"), Qt::CaseInsensitive)
                           == 0) {
                AgregaCampo(campo, texto.trimmed(), kComilla, i == 0, kTextoTecleado);
            } else {
                startup::AgregaCampoRs(rsCuenta, campo, texto, i == 0, kTextoTecleado);
            }
        }
        cajaEnCurso = -1;

        AgregaCampo(QStringLiteral("TITULO"), titulo ? QStringLiteral("1") : QStringLiteral("0"),
                    kComilla, false);
        if (titulo) {
            AgregaCampo(QStringLiteral("AJUSTE"), QStringLiteral("0"), kComilla, false);
            AgregaCampo(QStringLiteral("INDICE"), QStringLiteral("0"), kComilla, false);
            if (oReglas().TieneMovimientosEnMVAsientos(Codigo)) {
                detiene(QStringLiteral("La cuenta no puede cambiarse a Título porque tiene "
                                       "movimientos registrados!!!"),
                        platform::vbCritical, QString());
                return;
            }
        } else {
            QString c = Codigo;
            if (oReglas().ExisteNivelinferior(c)) {
                detiene(QStringLiteral("No puede cambiar el tipo de cuenta porque existe un "
                                       "nivel inferior"),
                        platform::vbCritical, QString());
                return;
            }
            const QString ajuste = valorCaja(CHKAjustable);
            AgregaCampo(QStringLiteral("AJUSTE"), ajuste, kComilla, false);
            // A stored index that no list entry shows is kept as it is, like the payment
            // type and the currency, until the user picks one.
            const bool conservaIndice = ajuste != QLatin1String("0")
                && CmbIndices->currentIndex() < 0 && m_conservados.indice.has_value();
            if (!conservaIndice)
                AgregaCampo(QStringLiteral("INDICE"),
                            ajuste != QLatin1String("0")
                                ? QString::number(std::abs(CmbIndices->currentIndex()) + 1)
                                : QStringLiteral("0"),
                            kComilla, false);
        }

        // The view type decides the VAT-book flags, so it is known before they are added.
        const int medio = CmbMP->currentIndex();
        if (medio == tpDebitosBancarios)
            tipoVista = QStringLiteral("BC");
        if (tipoVista.isEmpty()) {
            QVariant tipo, vencimiento;
            ObtieneVistaRangoVto(Codigo.trimmed(), nullptr, nullptr, &tipo, &vencimiento);
            tipoVista = NuloComoVacio(tipo);
        }
        const auto es = [&](const char *t) {
            return tipoVista.compare(QLatin1String(t), Qt::CaseInsensitive) == 0;
        };

        AgregaCampo(QStringLiteral("BLOQUEO"), valorCaja(ChkBloqueo), kComilla, false);
        AgregaCampo(QStringLiteral("dv"), QStringLiteral("0"), kComilla, false);
        AgregaCampo(QStringLiteral("Bienes"), valorCaja(ChkBdu), kComilla, false);
        AgregaCampo(QStringLiteral("Dada_De_Baja"), QStringLiteral("0"), kComilla, false);
        AgregaCampo(QStringLiteral("LIBRO_IVA_COMPRAS"),
                    es("PR") ? QStringLiteral("1") : QStringLiteral("0"), kComilla, false);
        AgregaCampo(QStringLiteral("LIBRO_IVA_VENTAS"),
                    es("CL") ? QStringLiteral("1") : QStringLiteral("0"), kComilla, false);
        AgregaCampo(QStringLiteral("PideVencimiento"), valorCaja(ChkVto), kComilla, false);

        // The payment type; nothing selected leaves the stored one as it is.
        if (medio >= 0 && medio < kCantidadTiposPago) {
            const QString codigoMedio = CodigoTipoPago(medio);
            AgregaCampo(QStringLiteral("MedioDePago"),
                        codigoMedio.isEmpty() ? QStringLiteral("NULL") : codigoMedio, kComilla,
                        false);
            if (medio == tpTarjetas)
                AgregaCampo(QStringLiteral("NoPideDatosTarjeta"), valorCaja(chkTarjeta), kNumero,
                            false);
            const QString clave = ug.QuitaCaracteres(cajaCodigo->text(), QStringLiteral("-"))
                                      .trimmed();
            if (medio == tpRetencionSuss) {
                previas << startup::SentenciasGrabaCfg(QStringLiteral("CTA_RET_OTRA_") + clave,
                                                       QStringLiteral("SU"), QString(), false,
                                                       QStringLiteral("DATOS"));
                conClaves = true;
            } else if (medio == tpSolicitudCredito) {
                previas << startup::SentenciasGrabaCfg(QStringLiteral("CtaSolicitudCredito"),
                                                       clave, QString(), false,
                                                       QStringLiteral("DATOS"));
                previas << SentenciaComprobanteSC();
                conClaves = true;
            }
        }

        AgregaCampo(QStringLiteral("TipoVista"), titulo ? QStringLiteral("NULL") : tipoVista,
                    kComilla, false);
        AgregaCampo(QStringLiteral("UsaCCostos"),
                    chkCCostos->checkState() != Qt::Unchecked ? QStringLiteral("1")
                                                              : QStringLiteral("0"),
                    kNumero, false);
        AgregaCampo(QStringLiteral("CajayBanco"), valorCaja(ChkCyB), kComilla, false);
        // A stored currency that no list entry shows is kept as it is.
        if (CmbMoneda->currentIndex() >= 0 || !m_conservados.moneda)
            AgregaCampo(QStringLiteral("Moneda"),
                        ug.AlineaDerecha(QString::number(CmbMoneda->currentIndex() + 1), 4),
                        kComilla, false);

        // Custom fields: a blank value keeps the stored one. A name goes into the statement
        // only as a "P_" column the table has, quoted when it holds accents or blanks.
        for (const auto &[nombre, valor] : CamposPersonalizados()) {
            if (!nombre.startsWith(QLatin1String("P_"), Qt::CaseInsensitive)
                || !rsCuenta.hasField(nombre)) {
                qCWarning(lcAccounts) << "custom field that is no column left out:" << nombre;
                continue;
            }
            AgregaCampo(startup::NombreSql(rsCuenta.Fields(nombre).Name()), valor, kComilla,
                        false, kTextoTecleado);
        }

        const QString clave = data::quotedLiteral(Codigo);
        if (esNuevo) {
            QString sinCondicion;
            startup::ArmaSentencia(startup::gCamposValores, sentencias,
                                   QStringLiteral("@Admin_PLANOR"), false, sinCondicion);
        } else if (esCambio) {
            // The row must still be as it was loaded: another workstation's change is not
            // written over.
            const QString cargada = condicionFilaCargada(Codigo);
            if (!cargada.isEmpty())
                previas.prepend(startup::SentenciaFilaSinCambios(QStringLiteral("@Admin_PLANOR"),
                                                                 cargada));
            QString condicion = QStringLiteral(" CODIGO = ") + clave;
            startup::ArmaSentencia(startup::gCamposValores, sentencias,
                                   QStringLiteral("@Admin_PLANOR"), true, condicion);
        } else {
            // Neither a new nor a known account: there is no row to write.
            qCWarning(lcAccounts) << "save called with no account mode";
            lHayError = true;
            return;
        }

        // The default cost-centre row of a postable account, or its removal.
        if (!titulo) {
            const bool conFilas = hayFilas(
                QStringLiteral("SELECT CODIGO FROM PLANORCCOSTO WHERE CODIGO = ") + clave);
            const bool usa = chkCCostos->checkState() != Qt::Unchecked;
            if (!conFilas && usa)
                posteriores << QStringLiteral("INSERT INTO PLANORCCOSTO (CODIGO,CCOSTO,PORCENTAJE) "
                                              "VALUES (")
                        + clave + u',' + data::quotedLiteral(CCostoDefault) + QStringLiteral(",0)");
            else if (!usa && (!conFilas || chkCCostos->isEnabled()))
                posteriores << QStringLiteral("DELETE PLANORCCOSTO WHERE CODIGO = ") + clave;
        }

        // The access rows of a new account: the groups of its shorter prefixes. A row left
        // by an earlier account of the same code is kept, not added twice.
        if (esNuevo) {
            grupos = GruposDeAcceso(Codigo);
            for (const QString &g : grupos) {
                const QString grupo = data::quotedLiteral(g);
                posteriores << QStringLiteral("INSERT INTO PLANOR_USUARIOS (GRUPOUSER,CUENTA) "
                                              "SELECT ")
                        + grupo + u',' + clave
                        + QStringLiteral(" WHERE NOT EXISTS (SELECT GRUPOUSER FROM "
                                         "PLANOR_USUARIOS WHERE GRUPOUSER = ")
                        + grupo + QStringLiteral(" AND CUENTA = ") + clave + u')';
            }
        }
        recogido = true;
    };

    const auto ejecuta = [&] {
        if (!recogido)
            return;
        // The record of what the other databases must get goes in the save's transaction.
        cambios = {};
        cambios.Agrega(QStringLiteral("@ADMIN_PLANOR"), replication::ReplicaGraba,
                       data::quotedLiteral(Codigo));
        for (const QString &g : grupos)
            cambios.Agrega(QStringLiteral("PLANOR_USUARIO"), replication::ReplicaGraba,
                           data::quotedLiteral(Codigo), data::quotedLiteral(g));
        QStringList lote = previas + sentencias + posteriores + cambios.Sentencias();
        startup::AccionComprobante accion;
        accion.IdComplemento = QStringLiteral("0");
        accion.EsNuevo = esNuevo;
        accion.Modificado = esCambio;
        accion.SystemUser = Codigo + u' ' + cajaCodigo->text();
        bool fallo = false;
        bool auditada = false;
        long nro = 0;
        startup::EjecutaLoteAuditado(lote, accion, fallo, nro, auditada, false,
                                     esCambio ? startup::kFilaCambiada : 0);
        lHayError = fallo;
        grabado = !fallo;
        if (fallo && esCambio && nro == startup::kFilaCambiada)
            recargaCambiada(Codigo);
    };

    const auto manejador = [&](const platform::VbError &e) -> int {
        lHayError = true;
        ug.MuestraEspera(false);
        if (e.Number == kErrConversion && cajaEnCurso >= 0) {
            QWidget *caja = txtfields[cajaEnCurso];
            platform::MsgBox(
                QStringLiteral("Verifique las siguientes opciones: \r\n\r\n"
                               "1) Ha ingresado letras donde debe ingresar numeros\r\n\r\n"
                               "2) Debe ingresar una fecha y el formato es incorrecto\r\n\r\n"
                               "En el campo: ")
                    + caja->property(suite::UtilForm::PropTag).toString() + u'/'
                    + caja->property(suite::UtilForm::PropDataField).toString(),
                platform::vbCritical, QStringLiteral("Error en conversion de datos"));
            caja->setFocus();
            return 0;
        }
        return ug.TrataError(e, std::nullopt, QStringLiteral("ActualizarDatos"));
    };

    QString descripcion;
    platform::RunSteps(
        {
            recoge,
            ejecuta,
            [&] {
                if (!grabado)
                    return;
                if (conClaves)
                    startup::InvalidaCacheCfg();
                descripcion = txt(uf.IndiceCampo(QStringLiteral("Descripcion"), txtfields))->text();
            },
            [&] {
                if (grabado)
                    cambios.Replica();
            },
            [&] {
                if (grabado && lMostrarTreeview)
                    ActualizaTreeV(Codigo, descripcion);
            },
            [&] {
                if (grabado)
                    ActualizaComboTitulo(Codigo);
            },
            [&] {
                if (grabado)
                    startup::gCuentaActual =
                        ug.QuitaCaracteres(cajaCodigo->text(), QStringLiteral("-")).trimmed();
            },
            [&] {
                if (!grabado)
                    return;
                LimpiaPantalla();
                HabilitaCampos(false);
            },
            [&] {
                if (grabado)
                    cajaCodigo->setText(PrefijoTrasGrabar(startup::gCuentaActual));
            },
            [&] {
                if (!grabado)
                    return;
                if (esSi(startup::Cfg(QStringLiteral("USADATOSADIC")))
                    && !tipoVista.trimmed().isEmpty()
                    && platform::MsgBox(
                           QStringLiteral("Esta cuenta esta informada en el rango de cuentas de "
                                          "datos adicionales,\r                ¿Desea Actualizar "
                                          "los datos adicionales?"),
                           platform::vbYesNo | platform::vbExclamation, QStringLiteral("Atención!"))
                        == platform::vbYes) {
                    if (startup::ventanasDetalle().DatosAdicionales)
                        startup::ventanasDetalle().DatosAdicionales();
                    return;
                }
                startup::gCuentaActual.clear();
            },
        },
        manejador);
}

} // namespace accounts
