// The program's start: the command line joined into one text, the entry routine, then the
// window system's event loop.

#include "platform/Runtime.h"
#include "platform/StartupPreload.h"
#include "platform/VbError.h"
#include "platform/LimiteTecleo.h"
#include "platform/WindowPlacement.h"
#include "report_tables/ReportTables.h"
#include "shell/Mod_Planor.h"
#include "startup/KXStuffContable.h"

#ifdef PLANOR_HAVE_DEMO
#include "db/DemoCompany.h"
#endif

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>

#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

// "--crear-demo": creates the demo databases that are missing, and the demo's query masks
// when the program folder has none, and ends. Not one of the suite's switches: it stays
// because the README's set-up creates the demo company with it.
int createDemo()
{
#ifdef PLANOR_HAVE_DEMO
    try {
        db::ensureDemoDatabases();
        db::ensureDemoQueryMasks(platform::ProgramFolder());
        return 0;
    } catch (const platform::VbError &e) {
        std::fprintf(stderr, "planor: %s\n", qPrintable(e.Description));
        return 1;
    }
#else
    std::fprintf(stderr, "planor: esta compilación no incluye la empresa de demostración\n");
    return 1;
#endif
}

bool hayVentanaVisible()
{
    const auto ventanas = QApplication::topLevelWidgets();
    for (const QWidget *w : ventanas)
        if (w->isVisible())
            return true;
    return false;
}

// "--quit-after-first-paint" (or PLANOR_QUIT_AFTER_FIRST_PAINT=1): the program ends once
// its first window has been painted, so a whole start-up can be timed from outside. Not one
// of the suite's switches: it stays because the start-up benchmarks time the program so.
bool terminaTrasPrimerPintado(QStringList &argumentos)
{
    const bool opcion = argumentos.removeAll(QStringLiteral("--quit-after-first-paint")) > 0;
    return opcion || qEnvironmentVariableIntValue("PLANOR_QUIT_AFTER_FIRST_PAINT") == 1;
}

class PrimerPintado final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (evento->type() == QEvent::Paint && objeto->isWidgetType()
            && static_cast<QWidget *>(objeto)->isWindow()) {
            // The paint runs to its end before the loop takes the quit.
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            qApp->removeEventFilter(this);
        }
        return false;
    }
};

// The password of "@Password=...;" is overwritten in the program's own argument memory once
// the line has been read, as database command-line clients do with theirs: the kernel shows
// that memory to every user of the machine (/proc/<pid>/cmdline, ps). The switch is found
// as the line's reader finds it (any case, its value up to the next ";", across the blanks
// that join the arguments); its "=" are kept, every other byte becomes "x".
void borraClaveDeLosArgumentos(int argc, char **argv)
{
    // The arguments as the line joins them, each byte with its place in the memory (none for
    // the blank between two of them).
    std::string linea;
    std::vector<char *> lugar;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) {
            linea += ' ';
            lugar.push_back(nullptr);
        }
        for (char *c = argv[i]; *c != '\0'; ++c) {
            linea += *c;
            lugar.push_back(c);
        }
    }
    static constexpr std::string_view kClave = "@password";
    const auto esClave = [&](size_t p) {
        for (size_t k = 0; k < kClave.size(); ++k)
            if (std::tolower(static_cast<unsigned char>(linea[p + k])) != kClave[k])
                return false;
        return true;
    };
    for (size_t p = 0; p + kClave.size() <= linea.size(); ++p) {
        if (!esClave(p))
            continue;
        for (p += kClave.size(); p < linea.size() && linea[p] != ';'; ++p)
            if (lugar[p] && *lugar[p] != '=')
                *lugar[p] = 'x';
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Company data, settings and logs are the user's alone.
    platform::RestrictOwnFiles();
    // Creating the demo needs no display: it may run on a machine without one.
    if (argc == 2 && qstrcmp(argv[1], "--crear-demo") == 0) {
        QCoreApplication app(argc, argv);
        const int resultado = createDemo();
        shell::CierraConexiones();
        return resultado;
    }

    QApplication app(argc, argv);
    // Read while the database opens; gone before the application object.
    platform::StartupPreload precarga;
    QApplication::setApplicationName(QStringLiteral("planor"));
    QApplication::setApplicationVersion(QStringLiteral(PLANOR_VERSION));
    platform::setExeName(QFileInfo(QApplication::applicationFilePath()).completeBaseName());
    platform::InstallWindowPlacement();
    platform::InstallOneLineBoxes();

    QStringList argumentos = QApplication::arguments();
    argumentos.removeFirst();
    // QApplication::arguments() reads the original memory at each call: no later reader of
    // the command line needs the password, which the line read above keeps.
    borraClaveDeLosArgumentos(argc, argv);
    if (terminaTrasPrimerPintado(argumentos))
        app.installEventFilter(new PrimerPintado(&app));

    // The connections are released while the database layer still stands, also when a
    // window ends the program at once.
    platform::setEndProgramHook([&precarga] {
        precarga.wait();
        shell::CierraConexiones();
    });
    platform::EndProgramOnExitAndSignals();

    // The report work-table members of the rule classes reach their generators.
    report_tables::InstalaGeneradores();
    startup::FijaLineaComando(argumentos.join(QLatin1Char(' ')));
    shell::Main();
    // Without a window there is nothing left to run, as when the last window closes.
    const int resultado = hayVentanaVisible() ? app.exec() : 0;
    // Before what the hook waits on goes with this scope.
    platform::RunEndProgramHook();
    return resultado;
}
