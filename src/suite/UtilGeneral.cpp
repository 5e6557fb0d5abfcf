#include "UtilGeneral.h"

#include "ErrorReport.h"
#include "UtilSistema.h"
#include "platform/Runtime.h"
#include "platform/Vb.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QWidget>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace suite {

namespace {

constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
constexpr char kKeyFileName[] = "clave.key";

bool isNumberType(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// An amount typed or read as text: with both "." and "," the last one is the decimal
// separator and the other groups thousands; a single "," is the regional decimal comma;
// a sign repeated ("1.234.567") groups thousands.
QString normalizedAmount(const QString &text)
{
    QString t = text;
    const auto dots = t.count(u'.');
    const auto commas = t.count(u',');
    if (dots && commas) {
        const bool commaDecimal = t.lastIndexOf(u',') > t.lastIndexOf(u'.');
        t.remove(commaDecimal ? u'.' : u',');
        if (commaDecimal)
            t.replace(u',', u'.');
    } else if (commas == 1) {
        t.replace(u',', u'.');
    } else if (commas > 1) {
        t.remove(u',');
    } else if (dots > 1) {
        t.remove(u'.');
    }
    return t;
}

double amountOf(const QVariant &valor)
{
    if (!valor.isValid() || valor.isNull())
        return 0;
    if (valor.typeId() == QMetaType::Bool)
        return valor.toBool() ? -1 : 0; // the platform's True
    if (isNumberType(valor))
        return valor.toDouble();
    return platform::Val(normalizedAmount(valor.toString()));
}

QByteArray readFileNoFollow(const QString &path, bool *exists)
{
    *exists = false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return {};
    *exists = true;
    QByteArray content;
    char buffer[256];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            content.append(buffer, n);
    ::close(fd);
    return content;
}

// The installation's key: from PLANOR_CLAVE when set, else from the key file of the program
// folder, which is made with random bytes and user-only permissions on first use. The key
// is the SHA-256 of that material. Empty when none can be had.
QByteArray installationKey(bool create)
{
    const QByteArray fromEnv = qgetenv("PLANOR_CLAVE");
    if (!fromEnv.isEmpty())
        return QCryptographicHash::hash(fromEnv, QCryptographicHash::Sha256);
    const QString path = platform::ProgramFolder() + QLatin1String(kKeyFileName);
    bool exists = false;
    QByteArray material = readFileNoFollow(path, &exists);
    if (!exists && create) {
        QByteArray fresh(kKeySize, '\0');
        if (RAND_bytes(reinterpret_cast<unsigned char *>(fresh.data()), kKeySize) != 1)
            return {};
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            const bool ok = ::write(fd, fresh.constData(), kKeySize) == kKeySize;
            ::close(fd);
            if (!ok) {
                ::unlink(QFile::encodeName(path).constData());
                return {};
            }
            material = fresh;
        } else if (errno == EEXIST) {
            // Another instance made it first: use theirs.
            material = readFileNoFollow(path, &exists);
        } else {
            return {};
        }
    }
    if (material.isEmpty())
        return {};
    return QCryptographicHash::hash(material, QCryptographicHash::Sha256);
}

struct CipherContext {
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

const auto *uc(const QByteArray &b)
{
    return reinterpret_cast<const unsigned char *>(b.constData());
}

QByteArray encrypt(const QByteArray &key, const QByteArray &plain)
{
    QByteArray nonce(kNonceSize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(nonce.data()), kNonceSize) != 1)
        return {};
    CipherContext c;
    QByteArray out(plain.size() + 16, '\0');
    QByteArray tag(kTagSize, '\0');
    int len = 0, total = 0;
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    if (!c.ctx || EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1
        || EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, uc(key), uc(nonce)) != 1
        || EVP_EncryptUpdate(c.ctx, o, &len, uc(plain), int(plain.size())) != 1)
        return {};
    total = len;
    if (EVP_EncryptFinal_ex(c.ctx, o + total, &len) != 1)
        return {};
    total += len;
    if (EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, tag.data()) != 1)
        return {};
    out.truncate(total);
    return nonce + out + tag;
}

std::optional<QByteArray> decrypt(const QByteArray &key, const QByteArray &sealed)
{
    if (sealed.size() < kNonceSize + kTagSize)
        return std::nullopt;
    const QByteArray nonce = sealed.left(kNonceSize);
    const QByteArray body = sealed.mid(kNonceSize, sealed.size() - kNonceSize - kTagSize);
    QByteArray tag = sealed.right(kTagSize);
    CipherContext c;
    QByteArray out(body.size() + 16, '\0');
    int len = 0, total = 0;
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    if (!c.ctx || EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1
        || EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, uc(key), uc(nonce)) != 1
        || EVP_DecryptUpdate(c.ctx, o, &len, uc(body), int(body.size())) != 1)
        return std::nullopt;
    total = len;
    if (EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1
        || EVP_DecryptFinal_ex(c.ctx, o + total, &len) != 1)
        return std::nullopt;
    total += len;
    out.truncate(total);
    return out;
}

constexpr auto kBase64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

} // namespace

QString UtilGeneral::AjustaLargo(const QString &texto, int largo) const
{
    return CompletaLargo(texto, largo);
}

QString UtilGeneral::CompletaLargo(const QString &texto, int largo) const
{
    if (largo <= 0)
        return QString();
    return texto.left(largo).leftJustified(largo, u' ');
}

double UtilGeneral::ConvierteImporte(const QVariant &texto) const
{
    return platform::CCur(amountOf(texto));
}

long UtilGeneral::ConvierteEntero(const QVariant &texto) const
{
    return platform::CLng(amountOf(texto));
}

bool UtilGeneral::EsNumerico(const QVariant &texto) const
{
    if (!texto.isValid() || texto.isNull())
        return false;
    if (isNumberType(texto))
        return true;
    return platform::IsNumeric(texto.toString());
}

bool UtilGeneral::EstaVacio(const QVariant &texto) const
{
    if (!texto.isValid() || texto.isNull())
        return true;
    if (isNumberType(texto) || texto.typeId() == QMetaType::Bool)
        return false;
    return texto.toString().trimmed().isEmpty();
}

QVariant UtilGeneral::ValorNoNulo(const QVariant &valor) const
{
    if (!valor.isValid() || valor.isNull())
        return QVariant(QStringLiteral(""));
    return valor;
}

int UtilGeneral::CuentaPalabras(const QString &texto) const
{
    return int(texto.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).size());
}

QString UtilGeneral::QuitaCaracteres(const QString &texto, const QString &caracter,
                                     const QString &caracter2, const QString &caracter3) const
{
    QString result = texto;
    for (const QString *c : {&caracter, &caracter2, &caracter3})
        if (!c->isEmpty())
            result.remove(*c, Qt::CaseSensitive);
    return result;
}

QString UtilGeneral::Reemplaza(const QString &texto, const QString &buscado,
                               const QString &reemplazo) const
{
    return platform::Replace(texto, buscado, reemplazo, Qt::CaseSensitive);
}

void UtilGeneral::PreparaFormulario(QWidget *ventana, int) const
{
    if (!ventana)
        return;
    if (ventana->windowIcon().isNull() && !QApplication::windowIcon().isNull())
        ventana->setWindowIcon(QApplication::windowIcon());
}

void UtilGeneral::MuestraEspera(bool activo) const
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    // The busy pointer is on or off, as the platform's screen pointer; it does not nest.
    if (activo) {
        if (!QGuiApplication::overrideCursor())
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }
}

QString UtilGeneral::AlineaDerecha(const QString &codigo, int largo) const
{
    if (codigo.isEmpty())
        return QString();
    // A code longer than the width is kept whole: cutting it would store another code.
    return codigo.rightJustified(largo, u' ', false);
}

QString UtilGeneral::FechaSQL(const QDateTime &fecha) const
{
    if (!fecha.isValid())
        return QStringLiteral("NULL");
    return u'\'' + fecha.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + u'\'';
}

QString UtilGeneral::FechaSQL(const QDate &fecha) const
{
    if (!fecha.isValid())
        return QStringLiteral("NULL");
    return FechaSQL(QDateTime(fecha, QTime(0, 0, 0)));
}

QString UtilGeneral::FechaSQL(const QString &fecha) const
{
    const auto parsed = platform::DateTimeFromText(fecha);
    return parsed ? FechaSQL(*parsed) : QStringLiteral("NULL");
}

int UtilGeneral::TrataError(const platform::VbError &error, std::optional<int> botones,
                            const QString &rutina)
{
    ErrorReportOptions opciones;
    opciones.tituloSufijo = QStringLiteral(" Aviso al operador!!! ");
    opciones.archivoLog = m_archivoLog.isEmpty()
        ? AgregaBarra(utilSistema().CarpetaTemporal()) + QLatin1String(kNombreLogErrores)
        : m_archivoLog;
    return ReportaError(error, botones, rutina, opciones);
}

void UtilGeneral::FijaArchivoLog(const QString &ruta)
{
    m_archivoLog = ruta;
}

QString UtilGeneral::CodificaClave(const QString &clave) const
{
    const QByteArray key = installationKey(true);
    const QByteArray sealed = key.isEmpty() ? QByteArray() : encrypt(key, clave.toUtf8());
    if (sealed.isEmpty())
        throw platform::VbError(75,
                                QStringLiteral("No se pudo obtener la clave de cifrado "
                                               "de la instalación"),
                                QStringLiteral("UtilGeneral"));
    return QLatin1String(kPrefijoClave) + QString::fromLatin1(sealed.toBase64(kBase64Url));
}

QString UtilGeneral::DecodificaClave(const QString &texto) const
{
    const QString t = texto.trimmed();
    if (!t.startsWith(QLatin1String(kPrefijoClave)))
        return texto;
    const auto decoded =
        QByteArray::fromBase64Encoding(t.mid(int(qstrlen(kPrefijoClave))).toLatin1(),
                                       kBase64Url | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return QString();
    const QByteArray key = installationKey(false);
    if (key.isEmpty())
        return QString();
    const auto plain = decrypt(key, *decoded);
    return plain ? QString::fromUtf8(*plain) : QString();
}

QString UtilGeneral::AgregaBarra(const QString &ruta) const
{
    return ruta.endsWith(u'/') ? ruta : ruta + u'/';
}

QString UtilGeneral::ReemplazaTexto(const QString &texto, const QString &buscado,
                                    const QString &reemplazo) const
{
    return platform::Replace(texto, buscado, reemplazo, Qt::CaseInsensitive);
}

UtilGeneral &utilGeneral()
{
    static UtilGeneral instance;
    return instance;
}

} // namespace suite
