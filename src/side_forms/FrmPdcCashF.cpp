#include "FrmPdcCashF.h"

#include "Log.h"

#include "data/DB_Dll.h"
#include "data/SqlText.h"
#include "platform/Dialogs.h"
#include "suite/UtilGeneral.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace side_forms {

namespace {

const QString kAviso = QStringLiteral("Aviso al operador!!!");

// The trimmed texts of one column of every row.
QStringList columna(const QString &sql, const char *nombre)
{
    data::DB_Dll &db = data::gDB();
    ado::Recordset rs;
    db.AbrirRecordset(sql, rs);
    QStringList out;
    for (; rs.State() == ado::adStateOpen && !rs.EOF_(); rs.MoveNext())
        out << suite::utilGeneral()
                   .ValorNoNulo(rs.Fields(QLatin1String(nombre)).Value())
                   .toString()
                   .trimmed();
    db.CierraRecordset(rs);
    return out;
}

} // namespace

FrmPdcCashF::FrmPdcCashF(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FrmPdcCashF"));
    setWindowTitle(QStringLiteral("Actualización de Cuentas de Cash-Flow"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    Label1 = new QLabel(QStringLiteral("Elija el Cash-Flow que desea actualizar."));
    Label1->setAlignment(Qt::AlignCenter);
    auto titulo = [](const QString &texto) {
        auto *l = new QLabel(texto);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        l->setAlignment(Qt::AlignCenter);
        return l;
    };
    auto combo = [](const char *nombre) {
        auto *c = new QComboBox;
        c->setObjectName(QLatin1String(nombre));
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        return c;
    };
    CmbCash = combo("CmbCash");
    CmbGrupo = combo("CmbGrupo");
    CmbSubgrupo = combo("CmbSubgrupo");
    CmdAceptar = new QPushButton(QStringLiteral("&Aceptar"));
    CmdAceptar->setObjectName(QStringLiteral("CmdAceptar"));
    CmdCancelar = new QPushButton(QStringLiteral("&Cancelar"));
    CmdCancelar->setObjectName(QStringLiteral("CmdCancelar"));
    const int lado = fontMetrics().height() * 2;
    auto imagen = [&] {
        auto *l = new QLabel;
        l->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(lado));
        return l;
    };

    auto *cabecera = new QHBoxLayout;
    cabecera->addWidget(imagen());
    cabecera->addWidget(Label1, 1);
    cabecera->addWidget(imagen());
    auto *g = new QGridLayout;
    g->addWidget(titulo(QStringLiteral("Código Cash-Flow")), 0, 0, Qt::AlignBottom);
    g->addWidget(titulo(QStringLiteral("Grupo")), 0, 1, Qt::AlignBottom);
    g->addWidget(titulo(QStringLiteral("Sub-Grupo")), 0, 2, Qt::AlignBottom);
    g->addWidget(CmbCash, 1, 0);
    g->addWidget(CmbGrupo, 1, 1);
    g->addWidget(CmbSubgrupo, 1, 2);
    g->setColumnMinimumWidth(0, AnchoTexto(this, 12));
    g->setColumnMinimumWidth(1, AnchoTexto(this, 36));
    g->setColumnMinimumWidth(2, AnchoTexto(this, 34));
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(CmdAceptar);
    botones->addStretch();
    botones->addWidget(CmdCancelar);
    botones->addStretch();
    auto *todo = new QVBoxLayout(this);
    todo->addLayout(cabecera);
    todo->addLayout(g);
    todo->addLayout(botones);

    for (QComboBox *c : {CmbCash, CmbGrupo, CmbSubgrupo}) {
        c->installEventFilter(this);
        c->lineEdit()->installEventFilter(this);
    }
    connect(CmbCash, &QComboBox::activated, this,
            [this] { CargarGrupos(CmbCash->currentText()); });
    connect(CmbGrupo, &QComboBox::activated, this, [this] {
        if (!CmbGrupo->currentText().trimmed().isEmpty())
            CargarGrupos(CmbCash->currentText(), CmbGrupo->currentText());
    });
    connect(CmdAceptar, &QPushButton::clicked, this, [this] { GrabarCuentaCash(); });
    connect(CmdCancelar, &QPushButton::clicked, this, [this] { close(); });
}

void FrmPdcCashF::showEvent(QShowEvent *event)
{
    if (!m_cargada) {
        m_cargada = true;
        Centra(this);
        CargarCash();
    }
    QWidget::showEvent(event);
}

bool FrmPdcCashF::eventFilter(QObject *watched, QEvent *event)
{
    // The lists are chosen from, not typed in: Delete, Backspace and every character from
    // "0" up are dropped; blanks and punctuation below "0" pass.
    if (event->type() == QEvent::KeyPress) {
        auto *tecla = static_cast<QKeyEvent *>(event);
        if (tecla->key() == Qt::Key_Delete || tecla->key() == Qt::Key_Backspace)
            return true;
        const QString texto = tecla->text();
        if (!texto.isEmpty() && texto.at(0).unicode() >= 48)
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FrmPdcCashF::CargarCash()
{
    const QStringList codigos =
        columna(QStringLiteral("SELECT Codigo FROM [MA_CASH-FLOW]"), "Codigo");
    CmbCash->clear();
    CmbGrupo->clear();
    CmbSubgrupo->clear();
    CmbCash->addItems(codigos);
    if (CmbCash->count() > 0) {
        CmbCash->setEditText(CmbCash->itemText(0).trimmed());
        CargarGrupos(CmbCash->currentText());
    }
}

void FrmPdcCashF::CargarGrupos(const QString &codigo, const std::optional<QString> &grupo)
{
    if (!grupo) {
        const QStringList grupos =
            columna(QStringLiteral("SELECT * FROM [MA_CASH-GRUPO] WHERE RTRIM(LTRIM(CODIGO_CASH))"
                                   " = ")
                        + data::quotedLiteral(codigo.trimmed()),
                    "nombre");
        CmbGrupo->clear();
        CmbGrupo->addItems(grupos);
        if (!grupos.isEmpty())
            CmbGrupo->setEditText(grupos.first());
    }
    const QStringList subgrupos = columna(
        QStringLiteral("SELECT DISTINCT NOMBRE_SUBGRUPO FROM [MA_CASH-DETALLE] WHERE "
                       "RTRIM(LTRIM(CODIGO_CASH)) = %1 AND RTRIM(LTRIM(NOMBRE_GRUPO)) = %2")
            .arg(data::quotedLiteral(codigo.trimmed()),
                 data::quotedLiteral(CmbGrupo->currentText().trimmed())),
        "Nombre_subGrupo");
    CmbSubgrupo->clear();
    CmbSubgrupo->addItems(subgrupos);
    CmbSubgrupo->setEditText(grupo && !subgrupos.isEmpty() ? subgrupos.first() : QString());
}

void FrmPdcCashF::GrabarCuentaCash()
{
    const QString cuenta = pCuenta.trimmed();
    const QString codigo = CmbCash->currentText().trimmed();
    const QString grupo = CmbGrupo->currentText().trimmed();
    const QString subgrupo = CmbSubgrupo->currentText().trimmed();
    if (codigo.isEmpty() || grupo.isEmpty() || subgrupo.isEmpty()) {
        platform::MsgBox(QStringLiteral("Faltan completar datos!!!"),
                         platform::vbCritical | platform::vbOKOnly, kAviso);
        return;
    }
    data::DB_Dll &db = data::gDB();
    ado::Recordset rs;
    db.AbrirRecordset(QStringLiteral("SELECT * FROM MA_CASH_CTAS_PRINCIPALES WHERE "
                                     "RTRIM(LTRIM(CODIGO_CASH))=%1 AND RTRIM(LTRIM(CUENTA))=%2")
                          .arg(data::quotedLiteral(codigo), data::quotedLiteral(cuenta)),
                      rs);
    if (rs.State() == ado::adStateOpen && !rs.EOF_()) {
        platform::MsgBox(QStringLiteral("La cuenta que desea actualizar ya esta informada como "
                                        "parte de las cuentas principales del flujo de "
                                        "fondos!!!!"),
                         platform::vbCritical | platform::vbOKOnly, kAviso);
        close();
        return;
    }
    const QString donde = QStringLiteral(" WHERE RTRIM(LTRIM(CODIGO_CASH))=%1 AND "
                                         "RTRIM(LTRIM(CUENTA)) = %2")
                              .arg(data::quotedLiteral(codigo), data::quotedLiteral(cuenta));
    db.AbrirRecordset(QStringLiteral("SELECT * FROM [MA_CASH-DETALLE]") + donde, rs);
    const bool existe = rs.State() == ado::adStateOpen && !rs.EOF_();
    // The row compared below is the row rewritten: it is kept by its key.
    QVariant id;
    QString grupoActual, subgrupoActual;
    if (existe) {
        id = rs.Fields(QStringLiteral("ID")).Value();
        suite::UtilGeneral &util = suite::utilGeneral();
        grupoActual = util.ValorNoNulo(rs.Fields(QStringLiteral("Nombre_Grupo")).Value())
                          .toString()
                          .trimmed();
        subgrupoActual = util.ValorNoNulo(rs.Fields(QStringLiteral("Nombre_subGrupo")).Value())
                             .toString()
                             .trimmed();
        const QString regla =
            QStringLiteral(" Una cuenta no puede estar asociada a más de un grupo o subgrupo ");
        QString pregunta;
        if (grupoActual.compare(grupo, Qt::CaseInsensitive) != 0)
            pregunta = QStringLiteral("¡Atencion!: La cuenta seleccionada se encuentra asociada "
                                      "al grupo ")
                + grupoActual + QStringLiteral(".\r") + regla
                + QStringLiteral("¿Desea Usted eliminarla del Grupo Actual y cambiarla al nuevo "
                                 "grupo?");
        else if (subgrupoActual.compare(subgrupo, Qt::CaseInsensitive) != 0)
            pregunta = QStringLiteral("¡Atencion!: La cuenta seleccionada se encuentra asociada "
                                      "a más de un Sub-Grupo.\r")
                + regla
                + QStringLiteral("¿Desea Usted eliminarla del Sub-Grupo actual y cambiarla al "
                                 "nuevo Sub-Grupo?");
        else
            return; // already placed as chosen
        if (platform::MsgBox(pregunta, platform::vbYesNo | platform::vbExclamation,
                             QStringLiteral("Aviso al operador"))
            != platform::vbYes)
            return;
    }
    db.CierraRecordset(rs);
    try {
        // Only the account's first row under the code is examined and rewritten. While the
        // question was open another workstation may have removed or changed it: then
        // nothing is written and the user is told.
        if (existe) {
            long filas = 0;
            db.gCnn().Execute(
                QStringLiteral("UPDATE [MA_CASH-DETALLE] SET Codigo_Cash = %6, Nombre_Grupo = "
                               "%1, Nombre_subGrupo = %2, Cuenta = %7 WHERE ID = %3 AND "
                               "ISNULL(RTRIM(LTRIM(Nombre_Grupo)), '') = %4 AND "
                               "ISNULL(RTRIM(LTRIM(Nombre_subGrupo)), '') = %5")
                    .arg(data::quotedLiteral(grupo), data::quotedLiteral(subgrupo),
                         QString::number(id.toLongLong()), data::quotedLiteral(grupoActual),
                         data::quotedLiteral(subgrupoActual), data::quotedLiteral(codigo),
                         data::quotedLiteral(cuenta)),
                &filas);
            if (filas < 1) {
                platform::MsgBox(QStringLiteral("La cuenta fue modificada por otro usuario "
                                                "mientras se confirmaba el cambio. Vuelva a "
                                                "intentarlo."),
                                 platform::vbExclamation | platform::vbOKOnly, kAviso);
                CargarGrupos(CmbCash->currentText(), CmbGrupo->currentText());
                return;
            }
        } else
            db.gCnn().Execute(
                QStringLiteral("INSERT INTO [MA_CASH-DETALLE] (Codigo_Cash, "
                               "Nombre_Grupo, Nombre_subGrupo, Cuenta) VALUES (")
                + QStringList{data::quotedLiteral(codigo), data::quotedLiteral(grupo),
                              data::quotedLiteral(subgrupo), data::quotedLiteral(cuenta)}
                      .join(QLatin1Char(','))
                + QLatin1Char(')'));
    } catch (const platform::VbError &e) {
        qCWarning(lcSideForms) << "cash-flow row not saved:" << e.Description;
        platform::MsgBox(e.Description, platform::vbCritical | platform::vbOKOnly, kAviso);
        return;
    }
    close();
}

} // namespace side_forms
