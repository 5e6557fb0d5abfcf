#include "Fechas.h"

#include "platform/KeyCodes.h"
#include "platform/Vb.h"

#include <QDate>

#include <array>

namespace lookup {

namespace {

const std::array<const char *, 12> kMeses = {"Enero",      "Febrero", "Marzo",     "Abril",
                                             "Mayo",       "Junio",   "Julio",     "Agosto",
                                             "Septiembre", "Octubre", "Noviembre", "Diciembre"};

bool esDigito(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

QString NombreDeMes(int numero)
{
    if (numero < 1 || numero > 12)
        return QString();
    return QString::fromLatin1(kMeses[size_t(numero - 1)]);
}

int NumeroDeMes(const QString &nombre)
{
    for (int i = 0; i < 12; ++i)
        if (nombre.compare(QLatin1String(kMeses[size_t(i)]), Qt::CaseInsensitive) == 0)
            return i + 1;
    return 0;
}

int DiasDelMes(int mes, int año)
{
    const QDate d(año, mes, 1);
    return d.isValid() ? d.daysInMonth() : 0;
}

int ColumnaPrimerDia(int mes, int año)
{
    const QDate d(año, mes, 1);
    // Qt counts Monday 1 to Sunday 7; the grid starts on Sunday.
    return d.isValid() ? d.dayOfWeek() % 7 : -1;
}

TextoConCursor MascaraFecha(const QString &texto, int cursor, int largoMaximo, int tecla)
{
    // Positions count from 1 as the mask was designed; s[p - 1] is position p.
    QString s = texto.left(10).leftJustified(10, u' ');
    s[2] = u'/';
    s[5] = u'/';
    int p = cursor == 0 ? 1 : cursor;
    if (tecla >= '0' && tecla <= '9') {
        if (p == 3)
            p = 4;
        else if (p == 6)
            p = 7;
        if (p >= 1 && p <= 10)
            s[p - 1] = QChar(tecla);
        // After the last position the caret goes back to the start of the box.
        p = p < largoMaximo ? p + 1 : 0;
    } else if (tecla == platform::vbKeyBack) {
        if (p == 3)
            p = 2;
        else if (p == 6)
            p = 5;
        if (p >= 1 && p <= 10)
            s[p - 1] = u' ';
        p = p <= 1 ? 0 : p - 1;
    } else if (tecla == platform::vbKeyReturn) {
        if (!platform::DateFromText(texto))
            s.clear();
    }
    for (int i = 0; i < s.size(); ++i)
        if (i != 2 && i != 5 && !esDigito(s[i]))
            s[i] = u' ';
    return {s, std::min<int>(std::max(p, 0), int(s.size()))};
}

} // namespace lookup
