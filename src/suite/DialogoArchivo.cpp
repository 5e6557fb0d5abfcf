#include "DialogoArchivo.h"

#include "platform/Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QRegularExpression>

namespace suite {

QStringList DialogoArchivo::ConvierteFiltro(const QString &filtro)
{
    QStringList entries;
    if (filtro.trimmed().isEmpty())
        return entries;
    const QStringList parts = filtro.split(u'|');
    static const QRegularExpression separators(QStringLiteral("[;\\s]+"));
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString description = parts.at(i).trimmed();
        QStringList patterns;
        if (i + 1 < parts.size()) {
            for (QString p : parts.at(i + 1).split(separators, Qt::SkipEmptyParts)) {
                // "*.*" means every file, extension or not.
                if (p == QLatin1String("*.*"))
                    p = QStringLiteral("*");
                if (!patterns.contains(p))
                    patterns << p;
            }
        }
        if (description.isEmpty() && patterns.isEmpty())
            continue;
        if (patterns.isEmpty())
            patterns << QStringLiteral("*");
        const QString list = patterns.join(u' ');
        entries << QStringLiteral("%1 (%2)").arg(description.isEmpty() ? list : description, list);
    }
    return entries;
}

void DialogoArchivo::MuestraAbrir()
{
    QFileDialog dialog(QApplication::activeWindow(),
                       m_titulo.isEmpty() ? QStringLiteral("Abrir") : m_titulo);
    dialog.setObjectName("DialogoArchivo");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    const QStringList filters = ConvierteFiltro(m_filtro);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);

    m_archivo.clear();
    m_cancelado = true;
    if (platform::ExecModal(dialog) != QDialog::Accepted)
        return;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.front().trimmed().isEmpty())
        return;
    m_archivo = chosen.front();
    m_cancelado = false;
}

} // namespace suite
