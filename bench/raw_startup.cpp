// planor_rawstart: the raw side of the start-up comparison. A small Qt program doing the
// start-up's work by hand: it opens the company file as the embedded engine does, reads the
// user, the same settings, the user's tasks, the currencies and the cash desk, writes the
// same access row, and shows the window the program shows at its first paint: the account
// tree (its root open on the first-level accounts, the branches below closed), and beside
// it the panel's controls (a bar of the command buttons, the code box, the two pages of the
// account's data with their boxes, lists, options and checks, the tool bar and the status
// bar). It ends after that window's first paint.
//
// The tree reads only what it shows: each first-level account found through the key's
// index, one look-up per account, so the raw program's time does not grow with the chart.
//
// With "--bare" it opens the company file, reads its first ten accounts and shows them in a
// window holding only a tree view: the floor any Qt program that shows a company's data
// starts from, reported beside the one above.
//
// With "--trivial" it shows one empty window and ends after its first paint: what any Qt
// program pays to start at all, the floor of the whole process.
//
//   planor_rawstart FILE USER
//   planor_rawstart --bare FILE
//   planor_rawstart --trivial
#include "ado/SqliteFunctions.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QRadioButton>
#include <QStatusBar>
#include <QStandardItemModel>
#include <QSysInfo>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <sqlite3.h>

#include <cstdio>

namespace {

const char *const kClaves[] = {"MostrarStockenConsultas",
                               "Stk_Nivel1",
                               "Stk_Nivel2",
                               "Stk_Nivel3",
                               "Stk_Nivel4",
                               "UsaConsultaLike",
                               "ESCRIBE_SOLO_MAYUSCULAS",
                               "PERIODO",
                               "SS_CONFIDENCIALIDAD",
                               "UsaMultilesMonedas",
                               "DIGITOS_CAPITULO"};

class Pintado final : public QObject {
protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && o->isWidgetType()
            && static_cast<QWidget *>(o)->isWindow()) {
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            qApp->removeEventFilter(this);
        }
        return false;
    }
};

QString texto(sqlite3_stmt *st, int c)
{
    const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
    return t ? QString::fromUtf8(t, sqlite3_column_bytes(st, c)) : QString();
}

// Runs a statement with text values bound, handing each row to `fila`.
template <class F>
bool corre(sqlite3 *h, const char *sql, std::initializer_list<QByteArray> valores, F &&fila)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "planor_rawstart: %s\n", sqlite3_errmsg(h));
        return false;
    }
    int i = 1;
    for (const QByteArray &v : valores)
        sqlite3_bind_text(st, i++, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        fila(st);
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

bool corre(sqlite3 *h, const char *sql, std::initializer_list<QByteArray> valores = {})
{
    return corre(h, sql, valores, [](sqlite3_stmt *st) {
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            sqlite3_column_text(st, c);
    });
}

// The first-level accounts in use, in code order: from each one found, the next is the
// first code past every code that begins with it.
QList<QTreeWidgetItem *> primerNivel(sqlite3 *h, int largo)
{
    QList<QTreeWidgetItem *> nodos;
    sqlite3_stmt *siguiente = nullptr, *cuenta = nullptr;
    sqlite3_prepare_v2(h, "SELECT CODIGO FROM PLANOR WHERE CODIGO > ?1 ORDER BY CODIGO LIMIT 1",
                       -1, &siguiente, nullptr);
    sqlite3_prepare_v2(h,
                       "SELECT CODIGO, DESCRIPCION FROM PLANOR WHERE CODIGO = ?1 "
                       "AND DADA_DE_BAJA = 0",
                       -1, &cuenta, nullptr);
    QByteArray desde; // past every code that begins with the last one found
    while (true) {
        sqlite3_bind_text(siguiente, 1, desde.constData(), int(desde.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(siguiente) != SQLITE_ROW)
            break;
        const QString codigo = texto(siguiente, 0);
        sqlite3_reset(siguiente);
        const QByteArray prefijo = codigo.left(largo).toUtf8();
        sqlite3_bind_text(cuenta, 1, prefijo.constData(), int(prefijo.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(cuenta) == SQLITE_ROW) {
            auto *n = new QTreeWidgetItem(
                QStringList{texto(cuenta, 0) + QStringLiteral(" - ") + texto(cuenta, 1)});
            n->setData(0, Qt::UserRole + 1, QStringLiteral("A") + texto(cuenta, 0));
            // Closed, with the mark of a branch that has accounts under it.
            n->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
            nodos << n;
        }
        sqlite3_reset(cuenta);
        desde = prefijo + "\xef\xbf\xbf"; // U+FFFF sorts after any character of a code
    }
    sqlite3_reset(siguiente);
    sqlite3_finalize(siguiente);
    sqlite3_finalize(cuenta);
    return nodos;
}

QLabel *etiqueta(const char *t)
{
    return new QLabel(QString::fromUtf8(t));
}

// The account's data as the program's first page lays it out.
QWidget *paginaGeneral(const QStringList &monedas)
{
    auto *pagina = new QWidget;
    auto *g = new QGridLayout(pagina);
    int r = 0;
    g->addWidget(etiqueta("Nombre..........:"), r, 0);
    g->addWidget(new QLineEdit, r++, 1, 1, 4);
    g->addWidget(etiqueta("Código...........:"), r, 0);
    g->addWidget(new QLineEdit, r, 1);
    g->addWidget(etiqueta("Cod.Opcional"), r, 2);
    g->addWidget(new QLineEdit, r++, 3, 1, 2);
    auto *madre = new QComboBox;
    madre->addItem(QString());
    g->addWidget(etiqueta("Cuenta Madre"), r, 0);
    g->addWidget(madre, r++, 1, 1, 4);
    auto *tipos = new QHBoxLayout;
    tipos->addWidget(new QRadioButton(QStringLiteral("Imputable")));
    tipos->addWidget(new QRadioButton(QStringLiteral("Título")));
    g->addWidget(etiqueta("Tipo de Cuenta"), r, 0);
    g->addLayout(tipos, r, 1);
    g->addWidget(etiqueta("Dígito Verificador"), r, 2);
    g->addWidget(etiqueta("0"), r++, 3);
    auto *indices = new QComboBox;
    for (int i = 1; i <= 4; ++i)
        indices->addItem(QStringLiteral("Indice %1").arg(i));
    g->addWidget(etiqueta("Ajustable"), r, 0);
    g->addWidget(new QCheckBox(QStringLiteral("No")), r, 1);
    g->addWidget(etiqueta("Indice Utilizado"), r, 2);
    g->addWidget(indices, r++, 3, 1, 2);
    g->addWidget(etiqueta("Bienes de Uso"), r, 0);
    g->addWidget(new QCheckBox(QStringLiteral("No")), r++, 1);
    g->addWidget(etiqueta("Tipo de Cuenta"), r, 0);
    g->addWidget(new QComboBox, r++, 1);
    auto *moneda = new QComboBox;
    moneda->addItems(monedas);
    g->addWidget(etiqueta("Moneda"), r, 0);
    g->addWidget(moneda, r++, 1);
    g->addWidget(etiqueta("Habilitado para el Módulo de Caja y Bancos?"), r, 0, 1, 2);
    g->addWidget(new QCheckBox(QStringLiteral("No")), r++, 2);
    g->addWidget(etiqueta("Cuenta Relacionada:"), r, 0);
    g->addWidget(new QLineEdit, r, 1);
    g->addWidget(etiqueta("..."), r++, 2, 1, 3);
    g->addWidget(new QCheckBox(QStringLiteral("&Usa Centros de Costos")), r++, 0, 1, 2);
    g->addWidget(etiqueta("Pide Vencimiento"), r, 0);
    g->addWidget(new QCheckBox(QStringLiteral("No")), r, 1);
    g->addWidget(etiqueta("Bloqueada"), r, 2);
    g->addWidget(new QCheckBox(QStringLiteral("No")), r++, 3);
    g->setColumnStretch(1, 1);
    g->setRowStretch(r, 1);
    return pagina;
}

QWidget *paginaMasDatos()
{
    auto *pagina = new QWidget;
    auto *v = new QVBoxLayout(pagina);
    auto *grilla = new QTableWidget(0, 2);
    grilla->setHorizontalHeaderLabels({QStringLiteral("Campo"), QStringLiteral("Valor")});
    v->addWidget(grilla);
    return pagina;
}

// A bare window: a tree view of the file's first ten accounts, ended after its first paint.
int ventanaDesnuda(QApplication &app, const char *archivo)
{
    sqlite3 *h = nullptr;
    // The codes' collation is the layer's: without it the file's key index cannot be read.
    if (sqlite3_open_v2(archivo, &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK
        || !ado::registerSqlServerFunctions(h)) {
        std::fprintf(stderr, "planor_rawstart: cannot open %s\n", archivo);
        sqlite3_close(h);
        return 1;
    }
    QStandardItemModel modelo;
    const bool ok = corre(h, "SELECT CODIGO, DESCRIPCION FROM PLANOR ORDER BY CODIGO LIMIT 10", {},
                          [&](sqlite3_stmt *st) {
                              modelo.appendRow(new QStandardItem(
                                  texto(st, 0) + QStringLiteral(" - ") + texto(st, 1)));
                          });
    sqlite3_close(h);
    if (!ok || modelo.rowCount() != 10)
        return 1;
    QMainWindow ventana;
    auto *arbol = new QTreeView;
    arbol->setHeaderHidden(true);
    arbol->setModel(&modelo);
    ventana.setCentralWidget(arbol);
    ventana.resize(1000, 620);
    Pintado pintado;
    app.installEventFilter(&pintado);
    ventana.show();
    return app.exec();
}

// An empty window, ended after its first paint.
int ventanaVacia(QApplication &app)
{
    QWidget ventana;
    Pintado pintado;
    app.installEventFilter(&pintado);
    ventana.show();
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc == 2 && qstrcmp(argv[1], "--trivial") == 0)
        return ventanaVacia(app);
    if (argc == 3 && qstrcmp(argv[1], "--bare") == 0)
        return ventanaDesnuda(app, argv[2]);
    if (argc != 3) {
        std::fprintf(stderr, "usage: planor_rawstart FILE USER | --bare FILE | --trivial\n");
        return 2;
    }
    const QByteArray usuario = argv[2];
    sqlite3 *h = nullptr;
    if (sqlite3_open_v2(argv[1], &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
        || !ado::registerSqlServerFunctions(h)) {
        std::fprintf(stderr, "planor_rawstart: cannot open %s\n", argv[1]);
        return 1;
    }
    sqlite3_exec(h,
                 "PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL; "
                 "PRAGMA synchronous = FULL",
                 nullptr, nullptr, nullptr);
    bool ok = corre(h, "SELECT * FROM ta_usuarios WHERE nombre = ?1 LIMIT 1", {usuario});
    sqlite3_stmt *cfg = nullptr;
    sqlite3_prepare_v2(h, "SELECT VALOR, valoraux FROM TA_CONFIGURACION WHERE CLAVE = ?1", -1,
                       &cfg, nullptr);
    int primerLargo = 1;
    for (const char *clave : kClaves) {
        sqlite3_bind_text(cfg, 1, clave, -1, SQLITE_STATIC);
        if (sqlite3_step(cfg) == SQLITE_ROW) {
            const QString valor = texto(cfg, 0);
            sqlite3_column_text(cfg, 1);
            if (qstrcmp(clave, "DIGITOS_CAPITULO") == 0 && valor.trimmed().toInt() > 0)
                primerLargo = valor.trimmed().toInt();
        }
        sqlite3_reset(cfg);
    }
    sqlite3_finalize(cfg);
    QStringList monedas;
    ok = ok
        && corre(h,
                 "SELECT TA_TAREAS.USUARIO, TA_MENU.Proceso, TA_MENU.Clave, TA_MENU.Nombre "
                 "FROM TA_TAREAS INNER JOIN TA_MENU ON TA_TAREAS.TAREA = TA_MENU.Clave "
                 "WHERE TA_TAREAS.USUARIO = ?1 AND TA_MENU.Proceso LIKE '%planor%'",
                 {usuario})
        && corre(h,
                 "INSERT INTO Control_Acceso (Maquina,Usuario,Formulario,Tarea,Ingreso,"
                 "NombreUsuario) VALUES (?1,?2,'PLANOR','',?3,?4)",
                 {QSysInfo::machineHostName().toUpper().toUtf8(), qgetenv("USER").toUpper(),
                  QDateTime::currentDateTime().toString("yyyy-MM-ddTHH:mm:00").toUtf8(), usuario})
        && corre(h, "SELECT * FROM TA_MONEDAS ORDER BY CODIGO", {},
                 [&](sqlite3_stmt *st) { monedas << texto(st, 1); })
        && corre(h, "SELECT * FROM V_TA_Cajas WHERE TRIM(IdCajas) = '1' LIMIT 1")
        && corre(h, "SELECT * FROM SS_V_TA_CAJAS WHERE TRIM(IdCajas) = '1' LIMIT 1");
    if (!ok) {
        sqlite3_close(h);
        return 1;
    }

    QMainWindow ventana;
    ventana.setWindowTitle(QStringLiteral("Actualización Plan General de Cuentas"));
    auto *centro = new QWidget;
    auto *fila = new QHBoxLayout(centro);

    auto *arbol = new QTreeWidget;
    arbol->setHeaderHidden(true);
    arbol->setUniformRowHeights(true);
    auto *raiz = new QTreeWidgetItem(QStringList{QStringLiteral("Plan General de Cuentas")});
    raiz->setData(0, Qt::UserRole + 1, QStringLiteral("A"));
    raiz->addChildren(primerNivel(h, primerLargo));
    sqlite3_close(h);
    arbol->addTopLevelItem(raiz);
    raiz->setExpanded(true);
    fila->addWidget(arbol);

    auto *derecha = new QVBoxLayout;
    auto *comandos = new QToolBar;
    for (const char *t :
         {"Nuevo", "Borrar", "Grabar", "Cancelar", "Consultar", "Reporte", "Planilla", "Cerrar"})
        comandos->addAction(QString::fromLatin1(t));
    derecha->addWidget(comandos);
    auto *filaCodigo = new QHBoxLayout;
    filaCodigo->addWidget(etiqueta("Código...........:"));
    filaCodigo->addWidget(new QLineEdit);
    filaCodigo->addStretch(1);
    derecha->addLayout(filaCodigo);
    auto *paginas = new QTabWidget;
    paginas->addTab(paginaGeneral(monedas), QStringLiteral("Datos Generales"));
    paginas->addTab(paginaMasDatos(), QStringLiteral("Mas Datos"));
    derecha->addWidget(paginas, 1);
    auto *herramientas = new QToolBar;
    for (const char *t : {"Imprimir", "Actualizar", "Datos Adicionales", "Manual",
                          "Centros de Costo", "Adjuntar Jerarquías", "Flujo de Fondos"})
        herramientas->addAction(QString::fromUtf8(t));
    derecha->addWidget(herramientas);
    fila->addLayout(derecha, 1);
    ventana.setCentralWidget(centro);
    for (const char *panel :
         {"Versión", "Srv: EMBEBIDO", "Db: GRANDE", "Uid: bench", "1 CAJA 1", ""})
        ventana.statusBar()->addPermanentWidget(new QLabel(QString::fromUtf8(panel)));
    ventana.resize(1000, 620);
    Pintado pintado;
    app.installEventFilter(&pintado);
    ventana.show();
    return app.exec();
}
