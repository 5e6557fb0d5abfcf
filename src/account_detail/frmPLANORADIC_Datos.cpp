// The additional-data window's record: opening it, loading it into the boxes, the
// description labels, the validation of each box, the view of the account's range, and the
// save or deletion with its replication.

#include "frmPLANORADIC.h"

#include "DatosAdicionales.h"
#include "GrabacionAdicional.h"
#include "Log.h"

#include "commandbar/UtilVex.h"
#include "chart/AccountStore.h"
#include "data/DB_Dll.h"
#include "data/SqlText.h"
#include "lookup/BusquedaCodigo.h"
#include "platform/Dialogs.h"
#include "platform/ErrorSteps.h"
#include "platform/Vb.h"
#include "query/Def_QConsulta.h"
#include "startup/KXStuffContable.h"
#include "suite/UtilGeneral.h"
#include "suite/ValorTecleado.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>

namespace account_detail {

namespace {

platform::ErrorHandler manejador(const char *rutina)
{
    return [rutina](const platform::VbError &e) {
        return suite::utilGeneral().TrataError(e, std::nullopt, QLatin1String(rutina));
    };
}

QString tagDe(const QWidget *w)
{
    return platform::Trim(w->property(suite::UtilForm::PropTag).toString());
}

QString campoDe(const QWidget *w)
{
    return platform::Trim(w->property(suite::UtilForm::PropDataField).toString());
}

bool es(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// Every range of TA_RANGOS_DATOS_ADIC in the given order of the statement.
std::vector<RangoDatosAdicionales> leeRangos(const QString &orden)
{
    std::vector<RangoDatosAdicionales> rangos;
    ado::Recordset rs;
    data::gDB().AbrirRecordset(QStringLiteral("SELECT [CUENTA-DESDE], [CUENTA-HASTA], Vista "
                                              "FROM TA_RANGOS_DATOS_ADIC")
                                   + orden,
                               rs);
    const suite::UtilGeneral &u = suite::utilGeneral();
    for (; rs.State() == ado::adStateOpen && !rs.EOF_(); rs.MoveNext())
        rangos.push_back({u.ValorNoNulo(rs.Fields(0).Value()).toString(),
                          u.ValorNoNulo(rs.Fields(1).Value()).toString(),
                          u.ValorNoNulo(rs.Fields(2).Value()).toString()});
    data::gDB().CierraRecordset(rs);
    return rangos;
}

// The notice for a required box left empty or a C.U.I.T. of the wrong length; empty when
// the box may stay as it is.
QString faltaObligatorio(const QString &columna, const QString &texto, const QString &rotulo)
{
    static const char *const requeridos[] = {"CALLE",     "NUMERO", "CPOSTAL",         "LOCALIDAD",
                                             "PROVINCIA", "PAIS",   "NUMERO_DOCUMENTO"};
    for (const char *r : requeridos) {
        if (!es(columna, r))
            continue;
        if (texto.isEmpty())
            return QStringLiteral("Debe ingresar el campo : ") + rotulo;
        if (es(columna, "NUMERO_DOCUMENTO") && texto.size() != 13)
            return QStringLiteral("La C.U.I.T. debe tener 13 caracteres");
    }
    return QString();
}

} // namespace

// ---- The record ----------------------------------------------------------------------------

void frmPLANORADIC::AbrirTabla()
{
    platform::RunSteps(
        {[&] {
             if (rsDatos.State() == ado::adStateOpen && rsDatos.EditMode() != ado::adEditNone)
                 rsDatos.CancelUpdate();
         },
         [&] {
             data::gDB().AbrirRecordset(QStringLiteral("SELECT top 1 * FROM ") + NombreTabla,
                                        rsDatos, nullptr, ado::adOpenDynamic,
                                        ado::adLockOptimistic);
         }},
        manejador("Generar"));
}

void frmPLANORADIC::CargarDatos()
{
    platform::RunSteps({
                           [&] {
                               // A row loaded: a save changes it (a new row stays new).
                               if (!m_estado.isNew())
                                   m_estado.startEditing();
                           },
                           [&] {
                               // A record without a row leaves the boxes as they are.
                               if (rsDatos.State() == ado::adStateOpen && !rsDatos.EOF_()
                                   && !rsDatos.BOF())
                                   suite::utilForm().CargaCampos(txtFields, rsDatos);
                           },
                           [&] {
                               // Texts are stored right-aligned to their column's size: shown
                               // with those blanks, a box would be full and take no key.
                               for (QWidget *caja : std::as_const(txtFields))
                                   if (auto *e = qobject_cast<QLineEdit *>(caja))
                                       e->setText(platform::Trim(e->text()));
                           },
                           [&] {
                               for (QWidget *caja : std::as_const(txtFields)) {
                                   QString descartado;
                                   BuscarDetalle(campoDe(caja), descartado);
                               }
                           },
                           [&] { AsignarPersonalizados(MSFlexGrid1, rsDatos); },
                       },
                       manejador("Form_Load"));
}

void frmPLANORADIC::LimpiarFormulario()
{
    platform::RunSteps(
        {
            [&] { m_estado.clear(); },
            [&] { suite::utilForm().BorraCampos(this); },
            [&] {
                suite::utilForm().PreparaCampos(txtFields, NombreTabla, data::gDB().gConnString);
            },
            [&] { LblTitulo->setText(QStringLiteral("...")); },
            [&] {
                for (QLabel *l : lblDetalle)
                    l->setText(QStringLiteral("..."));
            },
            [&] { txt(IndiceDe(QStringLiteral("NUMERO_DOCUMENTO")))->setMaxLength(13); },
            [&] { TxtEdit->hide(); },
            [&] {
                m_filaAbierta.clear();
                AbrirTabla();
            },
            // The grid is cleared with the boxes (the record now stands on any row of the
            // table): no account shows the values of another.
            [&] {
                AsignarPersonalizados(MSFlexGrid1, rsDatos);
                for (int fila = 0; fila < MSFlexGrid1->rowCount(); ++fila)
                    if (QTableWidgetItem *valor = MSFlexGrid1->item(fila, 1))
                        valor->setText(QString());
            },
            [&] { SSTab1->setCurrentIndex(0); },
            [&] { DetalleOn(false); },
            // Nothing typed yet: what the window now shows is what a close compares.
            [&] { m_textosCargados = textosCargados(); },
        },
        manejador("Form_Unload"));
}

void frmPLANORADIC::avisa(const QString &mensaje)
{
    platform::MsgBox(mensaje, platform::vbInformation, QStringLiteral("Aviso al operador..."));
}

// ---- Descriptions ------------------------------------------------------------------------------

void frmPLANORADIC::BuscarDetalle(const QString &Campo, QString &Mensaje)
{
    try {
        const int indice = IndiceDe(Campo);
        if (indice < 0)
            return;
        QLineEdit *caja = txt(indice);
        const QString tagCaja = tagDe(caja);
        for (QLabel *l : lblDetalle) {
            const QString tag = tagDe(l);
            const bool vista = tag.startsWith(QLatin1String("V_TA_"), Qt::CaseInsensitive);
            const bool tabla = tag.startsWith(QLatin1String("TA_"), Qt::CaseInsensitive);
            if (!vista && !tabla)
                continue;
            if (tagCaja.compare(tag, Qt::CaseInsensitive) != 0)
                continue;
            const QString codigo = platform::Trim(caja->text());
            const QString clave = vista ? campoDe(caja) : QStringLiteral("CODIGO");
            if (codigo.isEmpty()) {
                l->setText(QStringLiteral("..."));
                continue;
            }
            ado::Recordset rs;
            if (data::gDB().ExisteEnTabla(tag, codigo, clave, &rs)) {
                const QString columna = es(tag, "V_TA_VENDEDORES") ? QStringLiteral("NOMBRE")
                                                                   : QStringLiteral("DESCRIPCION");
                l->setText(platform::Trim(
                    suite::utilGeneral().ValorNoNulo(rs.value(columna)).toString()));
                data::gDB().CierraRecordset(rs);
            } else {
                Mensaje = QStringLiteral("CODIGO INCORRECTO");
                m_estado.setError(true);
                return;
            }
        }
    } catch (const platform::VbError &e) {
        // The box's validation shows the failure, without a text of its own.
        qCWarning(lcAccountDetail) << "BuscarDetalle:" << Campo << e.Number << e.Description;
        m_estado.setError(true);
    }
}

// ---- Validation ------------------------------------------------------------------------------

QString frmPLANORADIC::RehusaCuenta(const QString &cuenta, QString *descripcion)
{
    const chart::AccountRow fila = chart::AccountStore::find(cuenta);
    if (!fila.found())
        return QStringLiteral("La cuenta ingresada no existe!!!");
    const suite::UtilGeneral &u = suite::utilGeneral();
    if (descripcion)
        *descripcion =
            platform::Trim(u.ValorNoNulo(fila.value(QStringLiteral("Descripcion"))).toString());
    const QString tipoVista =
        platform::Trim(u.ValorNoNulo(fila.value(QStringLiteral("TIPOVISTA"))).toString());
    const QVariant titulo = fila.value(QStringLiteral("Titulo"));
    const bool esTitulo = !titulo.isNull() && titulo.toInt() != 0;
    const bool usaDatos = es(platform::Trim(startup::Cfg(QStringLiteral("USADATOSADIC"))), "SI");
    if (tipoVista.isEmpty() || !usaDatos || esTitulo)
        return QStringLiteral("La cuenta Ingresada no pertenece a ningún rango de datos "
                              "adicionales!!!");
    return QString();
}

void frmPLANORADIC::Campo_valida(int Index, QWidget *Campo)
{
    QString mensaje;
    QString texto;
    QString columna;
    platform::RunSteps({
                           [&] {
                               m_estado.setError(false);
                               texto = platform::Trim(qobject_cast<QLineEdit *>(Campo)->text());
                               columna = campoDe(Campo);
                           },
                           [&] {
                               if (es(columna, "CODIGO"))
                                   validaCodigo(texto, mensaje);
                           },
                           [&] {
                               if (const QString falta =
                                       faltaObligatorio(columna, texto, Campo->toolTip());
                                   !falta.isEmpty()) {
                                   mensaje = falta;
                                   m_estado.setError(true);
                               }
                           },
                           [&] {
                               if (mensaje.isEmpty())
                                   mensaje = rechazoNumero(columna, texto, RotuloDe(*Campo));
                               if (!mensaje.isEmpty())
                                   m_estado.setError(true);
                           },
                           [&] {
                               if (mensaje.isEmpty() && !tagDe(Campo).isEmpty())
                                   BuscarDetalle(columna, mensaje);
                           },
                           [&] {
                               if (!m_estado.hasError())
                                   return;
                               avisa(mensaje);
                               mensaje.clear();
                               muestraControl(txt(Index));
                           },
                       },
                       manejador("Campo_valida"));
}

void frmPLANORADIC::validaCodigo(const QString &texto, QString &mensaje)
{
    if (!FormaIndependiente) {
        // The account the window holds: the main window's current account may have moved
        // on since (another account asked for, and the typed work here kept).
        LblTitulo->setText(platform::Trim(
            chart::AccountStore::text(CuentaCargada(), QStringLiteral("DESCRIPCION"))));
    } else {
        startup::gCuentaActual = texto;
        QString nombre;
        mensaje = RehusaCuenta(texto, &nombre);
        LblTitulo->setText(nombre.isNull() ? QStringLiteral("...") : nombre);
        if (!mensaje.isEmpty()) {
            m_estado.setError(true);
            return;
        }
        abreCuentaTecleada(texto);
    }
    if (!m_estado.hasError())
        DeterminaVista(texto);
}

void frmPLANORADIC::abreCuentaTecleada(const QString &texto)
{
    abreFila(texto, !m_estado.saving());
    DetalleOn(true);
}

void frmPLANORADIC::abreFila(const QString &texto, bool muestra)
{
    // GRABAR checks the account again, but the record read when it was loaded stays: it
    // holds the values the typing was done on, which the save compares with the row as it
    // is now. Read again here, another user's change since would be written over unseen.
    if (!muestra && texto == m_filaAbierta && (m_estado.isEditing() || m_estado.isNew()))
        return;
    m_filaAbierta = texto;
    const bool hayFila = data::gDB().ExisteEnTabla(NombreTabla, texto, QStringLiteral("Codigo"),
                                                   &rsDatos, 8, QString(), false);
    if (hayFila)
        m_estado.startEditing();
    else
        m_estado.startNew();
    if (!muestra)
        return;
    if (hayFila) {
        CargarDatos();
    } else {
        // A new account starts from empty boxes and the bare custom fields, never from the
        // account typed before.
        suite::utilForm().BorraCampos(this, 1);
        txt(0)->setText(texto);
        for (QLabel *l : lblDetalle)
            l->setText(QStringLiteral("..."));
        AsignarPersonalizados(MSFlexGrid1, rsDatos);
    }
    m_textosCargados = textosCargados();
}

QString frmPLANORADIC::rechazoNumero(const QString &columna, const QString &texto,
                                     const QString &rotulo)
{
    if (rsDatos.State() != ado::adStateOpen || !rsDatos.hasField(columna))
        return QString();
    const ado::Field &f = rsDatos.Fields(columna);
    return suite::RechazoNumero(texto, f.Type(), rotulo, f.Precision(), f.NumericScale());
}

QString frmPLANORADIC::rechazoCelda(int fila, const QString &texto)
{
    const QTableWidgetItem *nombre = MSFlexGrid1->item(fila, 0);
    if (!nombre)
        return QString();
    // A text longer than its column is refused as the main window's grid refuses it: the
    // save would stop at the server's own message, shown twice, and write nothing.
    if (rsDatos.State() == ado::adStateOpen && rsDatos.hasField(nombre->text())) {
        const ado::Field &f = rsDatos.Fields(nombre->text());
        if (QString largo = suite::RechazoLargo(texto, f.Type(), nombre->text(), f.DefinedSize());
            !largo.isEmpty())
            return largo;
    }
    return rechazoNumero(nombre->text(), texto, nombre->text());
}

void frmPLANORADIC::muestraControl(QWidget *control)
{
    // A box or a cell at fault on a tab not shown is brought forward with its tab.
    for (int tab = 0; tab < SSTab1->count(); ++tab)
        if (SSTab1->widget(tab)->isAncestorOf(control))
            SSTab1->setCurrentIndex(tab);
    control->setFocus();
}

bool frmPLANORADIC::validaPersonalizados()
{
    for (int fila = 0; fila < MSFlexGrid1->rowCount(); ++fila) {
        const QTableWidgetItem *valor = MSFlexGrid1->item(fila, 1);
        const QString rechazo = rechazoCelda(fila, valor ? valor->text() : QString());
        if (rechazo.isEmpty())
            continue;
        m_estado.setError(true);
        avisa(rechazo);
        MSFlexGrid1->setCurrentCell(fila, 1);
        muestraControl(MSFlexGrid1);
        return false;
    }
    return true;
}

bool frmPLANORADIC::ValidaCampos()
{
    m_estado.setError(false);
    for (int i = 0; i < txtFields.size(); ++i) {
        // A box the account's view hides cannot be corrected by the user, and the save
        // writes it as Null: it is not checked.
        if (txtFields[i]->isHidden())
            continue;
        // The first box at fault tells its notice and takes the focus; the rest wait.
        Campo_valida(i, txtFields[i]);
        if (m_estado.hasError())
            return false;
    }
    // A number column's custom field is checked as its boxes are: a text that is none would
    // stop the save half-way at the error dialog, naming no field.
    return validaPersonalizados();
}

// ---- The view of the account's range -------------------------------------------------------

void frmPLANORADIC::DeterminaVista(const QString &Cuenta)
{
    std::optional<QString> vista;
    QStringList captions;
    platform::RunSteps(
        {
            [&] { vista = VistaDeCuenta(leeRangos(QString()), Cuenta); },
            [&] {
                if (!vista)
                    return;
                ado::Recordset rs;
                data::gDB().AbrirRecordset(
                    QStringLiteral("SELECT Campo FROM TA_VISTAS WHERE LTRIM(RTRIM(NOMBRE)) = ")
                        + data::quotedLiteral(*vista),
                    rs);
                for (; rs.State() == ado::adStateOpen && !rs.EOF_(); rs.MoveNext())
                    captions << platform::Trim(
                        suite::utilGeneral().ValorNoNulo(rs.Fields(0).Value()).toString());
                data::gDB().CierraRecordset(rs);
            },
            [&] {
                if (!vista)
                    return;
                const CamposVista campos = CamposDeVista(captions);
                if (campos.ninguno) {
                    FrmMasDatos->setEnabled(false);
                    return;
                }
                FrmMasDatos->setEnabled(true);
                const auto muestra = [&](const char *campo, int label, bool visible) {
                    txt(IndiceDe(QLatin1String(campo)))->setVisible(visible);
                    Label1[size_t(label)]->setVisible(visible);
                };
                muestra("IDCOND_Cpra_Vta", 0, campos.condicion);
                muestra("LIMITE_CREDITO", 3, campos.limite);
                muestra("IDCATEGORIA", 1, campos.categoria);
            },
        },
        manejador("DeterminaVista"));
}

QString frmPLANORADIC::Rangos_Adicionales()
{
    QString condicion;
    platform::RunSteps(
        {[&] { condicion = CondicionRangos(leeRangos(QStringLiteral(" ORDER BY DESCRIPCION"))); }},
        manejador("Form_Unload"));
    return condicion;
}

// ---- F5: the look-up window ----------------------------------------------------------------

void frmPLANORADIC::ConsultarCampo()
{
    QLineEdit *caja = txt(CampoActual);
    if (!caja)
        return;
    BusquedaCodigo1->hide();
    QString tabla = tagDe(caja);
    QString descripcion;
    QString codigo;
    QString extra;
    QString condicion;
    query::QConsulta(tabla, descripcion, codigo, extra, true, condicion);
    caja->setText(platform::Trim(codigo));
    Campo_valida(CampoActual, caja);
}

// ---- Save and delete -------------------------------------------------------------------------

PedidoGrabacion frmPLANORADIC::leePedido() const
{
    PedidoGrabacion p;
    p.nuevo = m_estado.isNew();
    p.modificando = m_estado.isEditing();
    if (!p.nuevo && !p.modificando)
        return p;
    p.codigo = CuentaCargada();
    for (int i = 0; i < txtFields.size(); ++i) {
        const QLineEdit *caja = txt(i);
        p.cajas.push_back({campoDe(caja), tagDe(caja), caja->text(), caja->isHidden()});
    }
    p.personalizados = LeePersonalizados(MSFlexGrid1);
    return p;
}

void frmPLANORADIC::ActualizarDatos()
{
    GrabacionAdicional grabacion(rsDatos, NombreTabla);
    if (m_estado.isDeleting()) {
        // Only a row loaded before the command is deleted; an empty window or an account
        // without a row deletes nothing.
        const QString codigo = CuentaCargada();
        const ResultadoGrabacion r = grabacion.Borra(m_borraFilaCargada);
        // A row another user changed or deleted since the load stays as that user left it;
        // told by the save error, the user sees it as it is now.
        if (r.recargar)
            abreFila(codigo, true);
        // The delete tells whether it failed, as a save's checks do.
        m_estado.setError(r.hayError);
        if (r.limpiar)
            LimpiarFormulario();
        return;
    }
    const PedidoGrabacion pedido = leePedido();
    const ResultadoGrabacion r = grabacion.Graba(pedido);
    if (r.recargar) {
        // The typed values were made on a row another user has changed since: the user,
        // told by the save error, sees the row as it is now and types the change again.
        abreFila(pedido.codigo, true);
    }
    if (r.hayError)
        m_estado.setError(true);
    if (r.limpiar)
        LimpiarFormulario();
}

} // namespace account_detail
