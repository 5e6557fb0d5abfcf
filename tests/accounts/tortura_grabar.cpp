// A helper process for the kill tests of saves and replication: it starts as the program
// does on the demo company of a folder (the start-up replays what was left to replicate),
// says "listo", and then, in "graba" mode, waits for a line on its input and saves accounts
// through the main window until it is killed; in "replica" mode it ends after the start.
//
//   tortura_grabar graba|replica <data folder> <program folder> <run number>
//
// Every operation is announced before it starts ("va A|M|B <code> <description>") and
// confirmed once its row reads back from the company ("ok ..."), so the test knows what
// committed and what may have been cut short. Any box is answered Yes (OK), except the
// offer of the additional-data window; an unexpected failure ends the process with 2.

#include "accounts/FrmPLANOR.h"
#include "ado/EmbeddedStore.h"
#include "data/DB_Dll.h"
#include "platform/Dialogs.h"
#include "platform/Runtime.h"
#include "shell/Mod_Planor.h"
#include "startup/KXStuffContable.h"

#include <QApplication>
#include <QLineEdit>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

class Respuestas final : public platform::DialogService {
public:
    int msgBox(const QString &prompt, int buttons, const QString &) override
    {
        std::fprintf(stderr, "box: %s\n", qPrintable(prompt));
        if (prompt.contains(QLatin1String("datos adicionales")))
            return platform::vbNo;
        return (buttons & 0xF) == platform::vbYesNo ? platform::vbYes : platform::vbOK;
    }
    std::optional<QString> inputBox(const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    int execModal(QDialog &, const QString &) override { return 0; }
};

void dice(const QString &linea)
{
    std::fputs(qPrintable(linea + u'\n'), stdout);
    std::fflush(stdout);
}

[[noreturn]] void falla(const QString &porque)
{
    dice(QStringLiteral("falla ") + porque);
    std::_Exit(2);
}

// The description the company holds for a code, or nothing when the row is missing.
std::optional<QString> descripcion(const QString &codigo)
{
    ado::Recordset rs = data::gDB().gCnn().Execute(
        QStringLiteral("SELECT DESCRIPCION FROM PLANOR WHERE CODIGO = '") + codigo + u'\'');
    if (rs.State() != ado::adStateOpen || rs.EOF_())
        return std::nullopt;
    return rs.Fields(0).Value().toString();
}

void orden(accounts::FrmPLANOR &w, const char *palabra)
{
    QString p = QString::fromLatin1(palabra);
    w.UtilVex1_Click(p);
}

void carga(accounts::FrmPLANOR &w, const QString &codigo)
{
    w.txt(1)->setText(codigo);
    w.Campo_Valida(1);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        falla(QStringLiteral("uso: graba|replica <datos> <programa> <corrida>"));
    const bool graba = args.at(1) == QLatin1String("graba");
    ado::EmbeddedStore::setFolder(args.at(2));
    platform::setProgramFolder(args.at(3));
    const int corrida = args.at(4).toInt();
    Respuestas respuestas;
    platform::setDialogService(&respuestas);
    platform::setEndProgramHook([] { falla(QStringLiteral("the program ended")); });

    dice(QStringLiteral("arranca"));
    shell::installStartupHooks();
    startup::FijaLineaComando(QStringLiteral("@Server=EMBEBIDO;@DbName=DEMO;@Usuario=demo;"
                                             "@Password=;@UsuarioLogeado=demo;@Caja=1;"));
    startup::IniciaSistema();
    if (!data::gDB().gOpenFlag)
        falla(QStringLiteral("no connection"));
    if (!graba) {
        dice(QStringLiteral("listo"));
        return 0;
    }
    accounts::FrmPLANOR &w = accounts::FrmPLANOR::instancia();
    w.show();
    dice(QStringLiteral("listo"));
    std::string sigue;
    std::getline(std::cin, sigue);
    // Each run has codes of its own under the titles 110901 to 110910.
    QString ultimo;
    for (int t = 0; t < 50; ++t) {
        const int k = corrida * 25 + t / 2;
        const QString codigo = QStringLiteral("1109%1%2")
                                   .arg(1 + k / 100, 2, 10, QLatin1Char('0'))
                                   .arg(k % 100, 2, 10, QLatin1Char('0'));
        if (t % 2 == 0) {
            const QString nombre = QStringLiteral("Alta ") + codigo;
            dice(QStringLiteral("va A ") + codigo + u' ' + nombre);
            orden(w, "NUEVO");
            carga(w, codigo);
            w.txt(0)->setText(nombre);
            orden(w, "GRABAR");
            if (descripcion(codigo) != nombre)
                falla(QStringLiteral("A ") + codigo);
            dice(QStringLiteral("ok A ") + codigo + u' ' + nombre);
            ultimo = codigo;
        } else if ((t / 2) % 2 == 0) {
            const QString nombre = QStringLiteral("Cambio ") + ultimo;
            dice(QStringLiteral("va M ") + ultimo + u' ' + nombre);
            carga(w, ultimo);
            w.txt(0)->setText(nombre);
            orden(w, "GRABAR");
            if (descripcion(ultimo) != nombre)
                falla(QStringLiteral("M ") + ultimo);
            dice(QStringLiteral("ok M ") + ultimo + u' ' + nombre);
        } else {
            dice(QStringLiteral("va B ") + ultimo);
            carga(w, ultimo);
            orden(w, "BORRAR");
            if (descripcion(ultimo))
                falla(QStringLiteral("B ") + ultimo);
            dice(QStringLiteral("ok B ") + ultimo);
        }
    }
    dice(QStringLiteral("fin"));
    // Waits to be killed, as a user who stopped typing.
    std::getline(std::cin, sigue);
    return 0;
}
