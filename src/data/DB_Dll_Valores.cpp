#include "DB_Dll.h"
#include "SqlText.h"
#include "ValueText.h"

#include "platform/Vb.h"

namespace data {

namespace {

bool esNulo(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// The type code as a number; a value that holds none matches no code.
std::optional<double> codigo(const QVariant &qtype)
{
    if (esNulo(qtype))
        return std::nullopt;
    switch (qtype.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        // A whole number is the code itself: no text is made and read back (a statement
        // asks it of every field it writes).
        return qtype.toDouble();
    default:
        break;
    }
    bool ok = false;
    const double n = qtype.toString().trimmed().toDouble(&ok);
    return ok ? std::optional<double>(n) : std::nullopt;
}

bool enCodigos(const QVariant &qtype, std::initializer_list<int> codigos)
{
    const auto n = codigo(qtype);
    if (!n)
        return false;
    for (int c : codigos)
        if (*n == c)
            return true;
    return false;
}

[[noreturn]] void argumentoInvalido()
{
    platform::VbError::raise(platform::vbErrInvalidCall, QStringLiteral("DB_Dll"));
}

} // namespace

QString standardText(const QVariant &valor)
{
    if (esNulo(valor))
        return QString();
    switch (valor.typeId()) {
    case QMetaType::Bool:
        return valor.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        return platform::NumberText(valor.toDouble());
    case QMetaType::QDate:
        return valor.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = valor.toDateTime();
        if (dt.time() == QTime(0, 0))
            return dt.toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    default:
        break;
    }
    if (!valor.canConvert<QString>())
        platform::VbError::raise(platform::vbErrTypeMismatch, QStringLiteral("DB_Dll"));
    return valor.toString();
}

QVariant DB_Dll::SQLValue2(const QVariant &Valor, const QString &Tipo) const
{
    return SQLValue(Valor, Tipo);
}

QVariant DB_Dll::SQLValue(const QVariant &Valor, const QString &Tipo) const
{
    if (Tipo == QLatin1String("@")) {
        const suite::UtilGeneral util;
        // Every digit of the amount, with a point whatever the locale.
        return util.ConvierteImporte(esNulo(Valor) ? QVariant(0) : Valor).toString();
    }
    const QString delimitador = Tipo == QLatin1String("'") ? Tipo : QString();
    if (esNulo(Valor))
        return QStringLiteral("NULL");
    QString texto = standardText(Valor);
    if (!delimitador.isEmpty())
        texto.replace(u'\'', QStringLiteral("''"));
    return delimitador + texto + delimitador;
}

bool DB_Dll::adodate(const QVariant &Qtype) const
{
    return enCodigos(Qtype, {7, 64, 133, 134, 135});
}

QString DB_Dll::ADOComilla(const QVariant &Qtype) const
{
    return adodate(Qtype) || ADOText(Qtype) ? QStringLiteral("'") : QString();
}

bool DB_Dll::ADOText(const QVariant &Qtype) const
{
    return enCodigos(Qtype, {8, 129, 130, 200, 201, 202, 203});
}

bool DB_Dll::ADONumeric(const QVariant &Qtype) const
{
    return enCodigos(Qtype, {2, 3, 4, 5, 14, 16, 17, 18, 19, 20, 21, 131});
}

bool DB_Dll::ADOCurrency(const QVariant &Qtype) const
{
    return enCodigos(Qtype, {6});
}

bool DB_Dll::ADOBoolean(const QVariant &Qtype) const
{
    return enCodigos(Qtype, {11});
}

void DB_Dll::QConsulta(const QString &, double &, const QString &, const QString &,
                       const QString &, const QVariant &)
{
}

void DB_Dll::QGridConsulta(const QString &, const QString &, const QString &, const QVariant &,
                           const QVariant &)
{
}

QString DB_Dll::stSTF(QString &rsName, int rnPart)
{
    const qsizetype puntos = rsName.count(u'.');
    if (puntos == 0)
        return rsName;
    if (puntos >= 2) {
        rsName = StripOwner(rsName);
        return rsName;
    }
    const qsizetype p = rsName.indexOf(u'.');
    return rnPart == 0 ? rsName.left(p) : rsName.mid(p + 1);
}

QString DB_Dll::AddBrackets(const QString &rObjName) const
{
    if (rObjName.contains(u' ') && !rObjName.startsWith(u'['))
        return u'[' + rObjName + u']';
    return rObjName;
}

QString DB_Dll::StripConnect(const QString &rsTblName) const
{
    const int p = platform::InStr(rsTblName, QStringLiteral("->"));
    if (p == 0)
        return rsTblName;
    if (p < 2)
        argumentoInvalido();
    return rsTblName.left(p - 2);
}

QString DB_Dll::StripBrackets(const QString &rsObjName) const
{
    if (!rsObjName.startsWith(u'['))
        return rsObjName;
    if (rsObjName.size() < 2)
        argumentoInvalido();
    return rsObjName.mid(1, rsObjName.size() - 2);
}

QString DB_Dll::StripOwner(QString &rsTblName) const
{
    const qsizetype p = rsTblName.indexOf(u'.');
    if (p >= 0)
        rsTblName = rsTblName.mid(p + 1);
    return rsTblName;
}

QString DB_Dll::StripFileName(const QString &rsFileName) const
{
    const qsizetype p = rsFileName.lastIndexOf(u'\\');
    return p < 0 ? QString() : rsFileName.left(p);
}

} // namespace data
