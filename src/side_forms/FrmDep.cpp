/*
 * Gathers a cut-off day, confirms it with the user and hands it to Depuracion, which purges
 * everything up to that day. Form_Load picks the mode: PorEjercicio is true when closed fiscal
 * years exist, and their periods fill the combo; otherwise only a typed date is accepted.
 * ValidaCampo checks one field and records any refusal in m_chequeo. ValidaDatos repeats those
 * checks, obtains the day through ObtieneFechaHasta and asks for confirmation. CmdAceptar_Click
 * then runs the purge with progress callbacks, while m_corriendo keeps the buttons and the close
 * box from acting until it ends.
 */
#include "FrmDep.h"

#include "Depuracion.h"
#include "Log.h"

#include "data/DB_Dll.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/ErrorSteps.h"
#include "platform/KeyCodes.h"
#include "platform/Runtime.h"
#include "platform/Vb.h"
#include "startup/KXStuffContable.h"
#include "suite/UtilForm.h"
#include "suite/UtilGeneral.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace side_forms {

namespace {

// Title of every warning box this window raises.
const QString kAviso = QStringLiteral("Aviso al operador");
// Used twice when the company has no closed year: prefixed in the load-time box and shown alone in
// lblDesc.
const QString kSinEjercicioCerrado =
    QStringLiteral("No se ha detectado ningún ejercicio cerrado... Puede realizar la "
                   "depuración hasta una determinada fecha!!!");

// The one reading of a typed date, shared by the field check, the start check and the run.
std::optional<QDate> fechaTecleada(const QString &texto)
{
    // Empty text gives nothing without calling the parser, so every caller treats a blank field
    // and an unreadable one alike.
    return texto.isEmpty() ? std::nullopt : platform::DateFromText(texto);
}

QString fechaCompleta(const QDate &fecha)
{
    // Always two-digit day and month and a four-digit year, e.g. 5 March 2023 gives "05/03/2023".
    return fecha.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

FrmDep::FrmDep(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FrmDep"));
    setWindowTitle(QStringLiteral("Depuraciones"));
    // Fixed single border, no minimise or maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    Label1 = new QLabel(
        QStringLiteral("Este proceso eliminará físicamente los registros correspondientes al "
                       "Ejercicio seleccionado. El ejercicio seleccionado debe estar cerrado. Se "
                       "recomienda realizar una copia de resguardo de la base de datos, y emitir "
                       "los listados correspondientes del ejercicio en cuestión..."));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignCenter);
    lbln = new QLabel(QStringLiteral("Ingrese  Ejercicio a Depurar"));
    lblHasta = new QLabel(QStringLiteral("Ingrese Fecha hasta:"));
    for (QLabel *l : {lbln, lblHasta}) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    txtFields = new QComboBox;
    txtFields->setObjectName(QStringLiteral("txtFields"));
    txtFields->setEditable(true);
    txtFields->setInsertPolicy(QComboBox::NoInsert);
    // ValidaCampo reads this property, trimmed and lowercased to "ejercicio", to pick which check
    // to run.
    txtFields->setProperty(suite::UtilForm::PropDataField, QStringLiteral("Ejercicio"));
    lblDesc = new QLabel(QStringLiteral("..."));
    lblDesc->setWordWrap(true);
    txtFecha = new QLineEdit;
    txtFecha->setObjectName(QStringLiteral("txtFecha"));
    // Ten characters fit a full dd/mm/yyyy date.
    txtFecha->setMaxLength(10);
    txtFecha->setProperty(suite::UtilForm::PropDataField, QStringLiteral("Fecha"));
    txtFecha->setProperty(suite::UtilForm::PropTag, QStringLiteral("Fecha"));
    txtFecha->setProperty(suite::UtilForm::PropTipoCampo, suite::UtilForm::TipoFecha);
    const int lado = fontMetrics().height() * 2;
    ImgBasura = new QLabel;
    ImgTachito = new QLabel;
    ImgBasura->setPixmap(style()->standardIcon(QStyle::SP_TrashIcon).pixmap(lado, lado));
    ImgTachito->setPixmap(style()->standardIcon(QStyle::SP_DialogDiscardButton).pixmap(lado));
    ImgBasura->setFixedSize(lado, lado);
    ImgTachito->setFixedSize(lado, lado);
    PBDepurar = new QProgressBar;
    // Matches the 0 to 10 that the journal passes report through progresoAsientos.
    PBDepurar->setRange(0, 10);
    PBDepurar->setValue(0);
    PBDepurar->setTextVisible(false);
    CmdAceptar = new QPushButton(QStringLiteral("&Aceptar"));
    CmdCAncelar = new QPushButton(QStringLiteral("&Cancelar"));
    CmdAceptar->setObjectName(QStringLiteral("CmdAceptar"));
    CmdCAncelar->setObjectName(QStringLiteral("CmdCAncelar"));

    auto *entradas = new QFrame;
    entradas->setFrameShape(QFrame::StyledPanel);
    auto *grilla = new QGridLayout(entradas);
    auto *iconos = new QVBoxLayout;
    iconos->addWidget(ImgBasura);
    iconos->addWidget(ImgTachito);
    iconos->addStretch();
    grilla->addWidget(Label1, 0, 0, 1, 3);
    grilla->addLayout(iconos, 1, 0, 3, 1);
    grilla->addWidget(lbln, 1, 1);
    grilla->addWidget(txtFields, 1, 2);
    grilla->addWidget(lblDesc, 2, 1, 1, 2);
    grilla->addWidget(lblHasta, 3, 1);
    grilla->addWidget(txtFecha, 3, 2);
    grilla->setColumnStretch(2, 1);
    auto *marcoBarra = new QFrame;
    marcoBarra->setFrameShape(QFrame::StyledPanel);
    auto *barra = new QHBoxLayout(marcoBarra);
    barra->addWidget(PBDepurar);
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(CmdAceptar);
    botones->addWidget(CmdCAncelar);
    auto *todo = new QVBoxLayout(this);
    todo->addWidget(entradas);
    todo->addWidget(marcoBarra);
    todo->addLayout(botones);
    // 5700 by 3600 twips at the screen's resolution, never narrower than the text needs.
    const int ancho = fontMetrics().averageCharWidth() * 64;
    setMinimumWidth(ancho);

    // The editable combo's own line edit receives its typed keys and focus changes, so it is
    // filtered too; eventFilter maps it back to txtFields.
    for (QWidget *w : {static_cast<QWidget *>(txtFecha), static_cast<QWidget *>(txtFields)})
        w->installEventFilter(this);
    txtFields->lineEdit()->installEventFilter(this);
    // Picking an entry from the list checks it at once, just as Enter in the box does.
    connect(txtFields, &QComboBox::activated, this, [this] { ValidaCampo(txtFields); });
    connect(CmdAceptar, &QPushButton::clicked, this, [this] { CmdAceptar_Click(); });
    // Cancel only asks to close; closeEvent decides whether the window may go and ends the program
    // when it does.
    connect(CmdCAncelar, &QPushButton::clicked, this, [this] { close(); });

    // Runs last because it enables, disables and fills the controls built above.
    Form_Load();
}

void FrmDep::Form_Load()
{
    data::DB_Dll &db = data::gDB();
    ado::Recordset rs;
    // The steps run in order, and a VbError raised in them is handed to TrataError under the name
    // Form_Load.
    platform::RunSteps(
        {
            [&] { suite::utilGeneral().PreparaFormulario(this); },
            [&] { startup::IniciaSistema(); },
            [&] {
                // A year counts as closed when either CIERRE or CERRADO is 1.
                db.AbrirRecordset(QStringLiteral("SELECT * FROM MV_EJERCICIOS WHERE (CIERRE = 1) "
                                                 "OR (CERRADO=1)"),
                                  rs, nullptr, 2, 1);
            },
            [&] {
                // A recordset that failed to open is treated like an empty one: the window falls
                // back to the typed date.
                const bool hay = rs.State() == ado::adStateOpen && !rs.EOF_();
                if (!hay) {
                    platform::MsgBox(QStringLiteral("Atención, ") + kSinEjercicioCerrado,
                                     platform::vbOKOnly);
                    lbln->setEnabled(false);
                    lblDesc->setText(kSinEjercicioCerrado);
                    lblDesc->setEnabled(false);
                    txtFields->setEnabled(false);
                    lblHasta->setEnabled(true);
                    txtFecha->setEnabled(true);
                    // ValidaDatos and ObtieneFechaHasta read txtFecha instead of the combo while
                    // this is false.
                    PorEjercicio = false;
                } else {
                    txtFields->clear();
                    for (; !rs.EOF_(); rs.MoveNext())
                        txtFields->addItem(
                            suite::utilGeneral()
                                .ValorNoNulo(rs.Fields(QStringLiteral("Periodo")).Value())
                                .toString());
                    // No year is preselected, so the user must choose or type one; ValidaDatos
                    // refuses an empty text.
                    txtFields->setCurrentIndex(-1);
                    lbln->setEnabled(true);
                    lblDesc->setEnabled(true);
                    txtFields->setEnabled(true);
                    lblHasta->setEnabled(false);
                    txtFecha->setEnabled(false);
                    PorEjercicio = true;
                }
            },
            [&] { db.CierraRecordset(rs); },
        },
        [](const platform::VbError &e) {
            return suite::utilGeneral().TrataError(e, std::nullopt, QStringLiteral("Form_Load"));
        });
}

bool FrmDep::eventFilter(QObject *watched, QEvent *event)
{
    // Events from the combo's line edit are treated as the combo's, so both are handled as one box
    // below.
    QWidget *caja =
        watched == txtFields->lineEdit() ? txtFields : qobject_cast<QWidget *>(watched);
    if (caja != txtFecha && caja != txtFields)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        // Text is selected on entry so the first keystroke replaces the old value.
        platform::PaintFocus(caja, true);
        if (caja == txtFecha)
            txtFecha->selectAll();
        else
            txtFields->lineEdit()->selectAll();
        break;
    case QEvent::FocusOut:
        platform::PaintFocus(caja, false);
        break;
    case QEvent::KeyPress: {
        auto *tecla = static_cast<QKeyEvent *>(event);
        const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
        if (caja == txtFields) {
            // Enter in the year box checks the year and is swallowed; every other key goes on to
            // the combo untouched.
            if (enter && watched == txtFields->lineEdit()) {
                ValidaCampo(txtFields);
                return true;
            }
            break;
        }
        // A key that EsTeclaAvance accepts runs the date check and is swallowed here.
        if (suite::utilForm().EsTeclaAvance(platform::KeyCodeOf(*tecla))) {
            ValidaCampo(txtFecha);
            return true;
        }
        // Esc is left alone; every other typed character goes through the key filter.
        if (!tecla->text().isEmpty() && tecla->text().at(0) != QChar(platform::vbKeyEscape)) {
            // FiltraTecla may change the character; 0 means it was rejected and the key is
            // dropped.
            int ascii = tecla->text().at(0).unicode();
            suite::utilForm().FiltraTecla(txtFecha, ascii);
            if (ascii == 0)
                return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void FrmDep::ValidaCampo(QWidget *control)
{
    // Cleared first so that refused() reflects only this check, not an earlier one.
    m_chequeo.start();
    const QString valor =
        control == txtFields ? txtFields->currentText().trimmed() : txtFecha->text().trimmed();
    // The check is chosen by the control's data-field property, not by which pointer was passed.
    const QString campo =
        control->property(suite::UtilForm::PropDataField).toString().trimmed().toLower();
    QString rechazo;
    if (campo == QLatin1String("ejercicio")) {
        bool isWholeNumber = false;
        // Text such as "2022a" fails toInt and is refused without a lookup; "2022" goes on to look
        // for PERIODO 2022.
        const int ejercicio = valor.toInt(&isWholeNumber);
        ado::Recordset fila;
        if (valor.isEmpty()) {
            rechazo = QStringLiteral("Debe ingresar código de ejercicio");
        } else if (!isWholeNumber
                   || !data::gDB().ExisteEnTabla(QStringLiteral("MV_EJERCICIOS"),
                                                 QString::number(ejercicio),
                                                 QStringLiteral("PERIODO"), &fila, 3)) {
            rechazo = QStringLiteral("Ejercicio inexistente!!!");
        } else {
            const QVariant hasta = fila.Fields(QStringLiteral("fecha hasta")).Value();
            // Shown even when the year is refused below, e.g. "Ejercicio 2022  (Fecha Fin del
            // Ejercicio: 31/12/2022)".
            lblDesc->setText(suite::utilGeneral()
                                 .ValorNoNulo(fila.Fields(QStringLiteral("Descripcion")).Value())
                                 .toString()
                             + QStringLiteral("  (Fecha Fin del Ejercicio: ")
                             + (hasta.isNull() ? QString() : fechaCompleta(hasta.toDate()))
                             + QLatin1Char(')'));
            const QVariant cerrado = fila.Fields(QStringLiteral("Cerrado")).Value();
            // Only an explicit false in Cerrado is refused; a null value passes.
            if (!cerrado.isNull() && !cerrado.toBool())
                rechazo = QStringLiteral("El Ejercicio a depurar debe estar cerrado");
            else if (hasta.isNull())
                // A closed year without an end date gives no cut-off to purge up to.
                rechazo = QStringLiteral("El ejercicio no tiene fecha de fin: no se puede "
                                         "depurar");
        }
    } else if (campo == QLatin1String("fecha")) {
        if (!fechaTecleada(valor))
            rechazo = QStringLiteral("Debe ingresar una fecha válida!!!");
    }
    // The refusal is recorded before the box, so callers read refused() once it is dismissed.
    if (!rechazo.isEmpty()) {
        m_chequeo.refuse();
        platform::MsgBox(rechazo, platform::vbCritical | platform::vbOKOnly, kAviso);
    }
}

std::optional<QDate> FrmDep::ValidaDatos()
{
    std::optional<QDate> resultado;
    platform::RunSteps(
        {[&] {
            // An empty year gets its own message here, apart from the one ValidaCampo gives.
            if (PorEjercicio && txtFields->currentText().trimmed().isEmpty()) {
                platform::MsgBox(QStringLiteral("Debe informar el número de ejercicio a depurar"),
                                 platform::vbOKOnly);
                txtFields->setFocus();
                return;
            }
            if (PorEjercicio) {
                // Checks again a year the user may have typed without pressing Enter.
                ValidaCampo(txtFields);
                if (m_chequeo.refused()) {
                    txtFields->setFocus();
                    return;
                }
            } else if (!fechaTecleada(txtFecha->text().trimmed())) {
                platform::MsgBox(QStringLiteral("Debe informar una fecha válida hasta donde "
                                                "quiere depurar!!!"),
                                 platform::vbOKOnly);
                txtFecha->setFocus();
                return;
            }
            // The combo text is passed in both modes; ObtieneFechaHasta ignores it when
            // PorEjercicio is false.
            const std::optional<QDate> corte = ObtieneFechaHasta(txtFields->currentText());
            // No valid day means the run does not start, and no further message is raised here.
            if (!corte)
                return;
            // Lines are broken with carriage returns, and the runs of spaces pad lines of the
            // question.
            const QString cr = QStringLiteral("\r");
            const QString texto =
                QStringLiteral("Se eliminarán físicamente los registros correspondientes al "
                               "ejercicio seleccionado.")
                + cr + cr
                + QStringLiteral("Antes de realizar este proceso es recomendable realizar una "
                                 "copia de resguardo de la")
                + cr + QString(17, QLatin1Char(' '))
                + QStringLiteral("base de datos y Emitir los listados correspondientes.")
                + QString(14, QLatin1Char(' ')) + cr + cr + QString(21, QLatin1Char(' '))
                + QStringLiteral("¿Realmente desea ejecutar este proceso?")
                + QString(24, QLatin1Char(' ')) + cr;
            // Only Yes sets the result; any other answer reports the cancellation and leaves it
            // empty.
            if (platform::MsgBox(texto, platform::vbInformation | platform::vbYesNo, kAviso)
                == platform::vbYes) {
                resultado = corte;
            } else {
                platform::MsgBox(QStringLiteral("Depuración Cancelada!!!"),
                                 platform::vbInformation | platform::vbOKOnly, kAviso);
            }
        }},
        [](const platform::VbError &e) {
            return suite::utilGeneral().TrataError(e, std::nullopt,
                                                   QStringLiteral("CmdAceptar_Click"));
        });
    // Empty whenever a step returned early, the user declined or an error was handled.
    return resultado;
}

std::optional<QDate> FrmDep::ObtieneFechaHasta(const QString &ejercicio)
{
    if (!PorEjercicio)
        return fechaTecleada(txtFecha->text().trimmed());
    ado::Recordset rs;
    data::DB_Dll &db = data::gDB();
    // The year goes through toInt and back to text, so only a number reaches the statement: "2022"
    // gives "= 2022" and non-numeric text gives "= 0".
    db.AbrirRecordset(QStringLiteral("SELECT * FROM MV_EJERCICIOS WHERE CONVERT(INT,PERIODO) = ")
                          + QString::number(ejercicio.trimmed().toInt()),
                      rs, nullptr, 2, 3);
    std::optional<QDate> corte;
    if (rs.State() == ado::adStateOpen && !rs.EOF_()) {
        // A null or unreadable end date becomes an invalid QDate and leaves the cut-off empty.
        const QDate hasta = rs.Fields(QStringLiteral("fecha hasta")).Value().toDate();
        if (hasta.isValid())
            corte = hasta;
    }
    db.CierraRecordset(rs);
    return corte;
}

void FrmDep::CmdAceptar_Click()
{
    // A second click that arrives while a run is under way, such as one delivered by the events
    // processed between batches, returns at once.
    if (m_corriendo)
        return;
    const std::optional<QDate> corte = ValidaDatos();
    if (!corte)
        return;

    m_corriendo = true;
    CmdAceptar->setEnabled(false);
    CmdCAncelar->setEnabled(false);
    ImgBasura->setVisible(true);
    // The purge object lives only for this run; its callbacks capture this window.
    Depuracion depuracion(data::gDB());
    depuracion.progresoAsientos = [this](int valor) { PBDepurar->setValue(valor); };
    // Events run between the passes although the run is one transaction: without them the
    // window would not paint (nor its progress bar move) for the whole run. Nothing they can
    // start touches the company meanwhile: both buttons are disabled above and closing the
    // window is refused while the run lasts.
    depuracion.entreLotes = [] { platform::DoEvents(); };
    // The trash icon stays visible only while the journal step is under way.
    depuracion.trasAsientos = [this] { ImgBasura->setVisible(false); };
    const auto fallo = depuracion.Ejecuta(*corte);
    // Hidden again here so it is gone whatever the outcome.
    ImgBasura->setVisible(false);
    // Settings read before the run may have been changed by it.
    CmdAceptar->setEnabled(true);
    CmdCAncelar->setEnabled(true);
    // Cleared only after the run has returned, so the close box works again from here on.
    m_corriendo = false;

    if (fallo) {
        // Ejecuta reports the failing step after rolling everything back, hence the message that
        // nothing was deleted.
        platform::MsgBox(QStringLiteral("La depuración no se realizó: falló el paso ")
                             + fallo->paso + QStringLiteral(".\r") + fallo->descripcion
                             + QStringLiteral("\rNo se eliminó ningún registro."),
                         platform::vbCritical | platform::vbOKOnly, kAviso);
        return;
    }
    platform::MsgBox(QString(8, QLatin1Char(' '))
                         + QStringLiteral("El proceso finalizó con "
                                          "éxito!!!")
                         + QString(8, QLatin1Char(' ')) + QStringLiteral("\r")
                         + QStringLiteral("Luego del proceso de depuración es recomendable "
                                          "realizar una compactación de la base de datos."),
                     platform::vbInformation | platform::vbOKOnly, kAviso);
}

void FrmDep::closeEvent(QCloseEvent *event)
{
    // A run in progress finishes (or rolls back) before the program may end.
    if (m_corriendo) {
        // Refused while a run is under way, so the transaction finishes or rolls back first.
        event->ignore();
        return;
    }
    hide();
    event->accept();
    deleteLater();
    // Closing this window ends the whole program, not just the form.
    platform::EndProgram();
}

} // namespace side_forms
