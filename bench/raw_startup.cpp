// planor_rawstart: the raw side of the start-up comparison. A small Qt program doing the
// start-up's work by hand: it opens the company file as the embedded engine does, reads the
// user, the same settings, the user's tasks, the currencies and the cash desk, writes the
// same access row, and shows a window with a label and a status bar; it ends after that
// window's first paint.
//
//   planor_rawstart FILE USER
#include "ado/SqliteFunctions.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QSysInfo>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QTimer>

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
                               "UsaMultilesMonedas"};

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

// Runs a statement with text values bound, reading every column of every row.
bool corre(sqlite3 *h, const char *sql, std::initializer_list<QByteArray> valores = {})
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
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            sqlite3_column_text(st, c);
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: planor_rawstart FILE USER\n");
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
    for (const char *clave : kClaves) {
        sqlite3_bind_text(cfg, 1, clave, -1, SQLITE_STATIC);
        if (sqlite3_step(cfg) == SQLITE_ROW) {
            sqlite3_column_text(cfg, 0);
            sqlite3_column_text(cfg, 1);
        }
        sqlite3_reset(cfg);
    }
    sqlite3_finalize(cfg);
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
        && corre(h, "SELECT * FROM TA_MONEDAS ORDER BY CODIGO")
        && corre(h, "SELECT * FROM V_TA_Cajas WHERE TRIM(IdCajas) = '1' LIMIT 1")
        && corre(h, "SELECT * FROM SS_V_TA_CAJAS WHERE TRIM(IdCajas) = '1' LIMIT 1");
    sqlite3_close(h);
    if (!ok)
        return 1;

    QMainWindow ventana;
    ventana.setWindowTitle(QStringLiteral("Plan de Cuentas"));
    ventana.setCentralWidget(new QLabel(QStringLiteral("Plan General de Cuentas")));
    for (const char *panel : {"Srv: EMBEBIDO", "Uid: bench", "Db: GRANDE", "1 CAJA 1"})
        ventana.statusBar()->addPermanentWidget(new QLabel(QString::fromUtf8(panel)));
    ventana.resize(800, 600);
    Pintado pintado;
    app.installEventFilter(&pintado);
    ventana.show();
    return app.exec();
}
