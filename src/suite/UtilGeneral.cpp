#include "UtilGeneral.h"

#include "BibliotecaDiferida.h"
#include "ErrorReport.h"
#include "UtilSistema.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Runtime.h"
#include "platform/Vb.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QWidget>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>

namespace suite {

namespace {

constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
constexpr char kKeyFileName[] = "clave.key";

// Plain digits, the usual typed code, are a number without running the pattern.
bool soloDigitos(const QString &t)
{
    return !t.isEmpty()
        && std::all_of(t.cbegin(), t.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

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

[[noreturn]] void keyError(const QString &message)
{
    throw platform::VbError(75, message, QStringLiteral("UtilGeneral"));
}

// The functions of libcrypto the cipher calls; the library is opened at their first use.
struct Cifrado {
    decltype(&::EVP_CIPHER_CTX_new) EVP_CIPHER_CTX_new = nullptr;
    decltype(&::EVP_CIPHER_CTX_free) EVP_CIPHER_CTX_free = nullptr;
    decltype(&::EVP_CIPHER_CTX_ctrl) EVP_CIPHER_CTX_ctrl = nullptr;
    decltype(&::EVP_aes_256_gcm) EVP_aes_256_gcm = nullptr;
    decltype(&::EVP_EncryptInit_ex) EVP_EncryptInit_ex = nullptr;
    decltype(&::EVP_EncryptUpdate) EVP_EncryptUpdate = nullptr;
    decltype(&::EVP_EncryptFinal_ex) EVP_EncryptFinal_ex = nullptr;
    decltype(&::EVP_DecryptInit_ex) EVP_DecryptInit_ex = nullptr;
    decltype(&::EVP_DecryptUpdate) EVP_DecryptUpdate = nullptr;
    decltype(&::EVP_DecryptFinal_ex) EVP_DecryptFinal_ex = nullptr;
    decltype(&::RAND_bytes) RAND_bytes = nullptr;
};

// A library that cannot be loaded fails the key's routine like any other key error.
const Cifrado &cifrado()
{
    static Cifrado f;
    const QString fallo = bibliotecaCifrado().carga({
        PLANOR_SIMBOLO(f, EVP_CIPHER_CTX_new),
        PLANOR_SIMBOLO(f, EVP_CIPHER_CTX_free),
        PLANOR_SIMBOLO(f, EVP_CIPHER_CTX_ctrl),
        PLANOR_SIMBOLO(f, EVP_aes_256_gcm),
        PLANOR_SIMBOLO(f, EVP_EncryptInit_ex),
        PLANOR_SIMBOLO(f, EVP_EncryptUpdate),
        PLANOR_SIMBOLO(f, EVP_EncryptFinal_ex),
        PLANOR_SIMBOLO(f, EVP_DecryptInit_ex),
        PLANOR_SIMBOLO(f, EVP_DecryptUpdate),
        PLANOR_SIMBOLO(f, EVP_DecryptFinal_ex),
        PLANOR_SIMBOLO(f, RAND_bytes),
    });
    if (!fallo.isEmpty())
        keyError(fallo);
    return f;
}

// Whether passwords stored under a key are in the registered connections (BASES.TXT of the
// program folder, the data layer's file): a new key would leave them unreadable.
bool hayClavesGuardadas()
{
    const platform::FileContent bases =
        platform::readRegularFile(platform::ProgramFolder() + QStringLiteral("BASES.TXT"));
    return bases.ok() && bases.data.contains(UtilGeneral::kPrefijoClave);
}

// The installation's key: from PLANOR_CLAVE when set, else from the key file of the program
// folder, which is made with random bytes and user-only permissions on first use. The key
// is the SHA-256 of that material. A key file that is no regular file, has the wrong size,
// belongs to another user, lies in a folder that is not the user's alone, or that other
// users may read or change is refused with a message that says what to do:
// passwords are never stored or read back under a key that is not the installation's own.
QByteArray installationKey(bool create)
{
    const QByteArray fromEnv = qgetenv("PLANOR_CLAVE");
    if (!fromEnv.isEmpty())
        return QCryptographicHash::hash(fromEnv, QCryptographicHash::Sha256);
    const QString path = platform::ProgramFolder() + QLatin1String(kKeyFileName);
    platform::FileContent file = platform::readRegularFile(path, false);
    if (file.status == platform::FileStatus::Missing && create) {
        // A key made where another user may write could be replaced by theirs.
        const QString carpeta = platform::folderRefusal(platform::ProgramFolder());
        if (!carpeta.isEmpty())
            keyError(QStringLiteral("No se creó el archivo de clave %1: %2 Use una carpeta del "
                                    "programa propia (variable PLANOR_HOME).")
                         .arg(path, carpeta));
        // A lost key file is said, not silently replaced: the passwords stored under it
        // would become unreadable.
        if (hayClavesGuardadas()
            && platform::MsgBox(
                   QStringLiteral("No se encontró el archivo de clave %1. Las contraseñas ya "
                                  "guardadas en las conexiones registradas se cifraron con esa "
                                  "clave: con una clave nueva no se podrán leer y habrá que "
                                  "volver a registrar esas conexiones.\r\n\r\n¿Crear una clave "
                                  "nueva de todos modos? Responda No para restaurar antes el "
                                  "archivo desde una copia de seguridad.")
                       .arg(path),
                   platform::vbYesNo | platform::vbExclamation | platform::vbDefaultButton2,
                   QStringLiteral("Aviso al operador"))
                != platform::vbYes)
            keyError(QStringLiteral("No se creó una clave nueva: restaure el archivo de clave %1 "
                                    "desde una copia de seguridad.")
                         .arg(path));
        QByteArray fresh(kKeySize, '\0');
        if (cifrado().RAND_bytes(reinterpret_cast<unsigned char *>(fresh.data()), kKeySize) != 1)
            keyError(QStringLiteral("No se pudo generar la clave de cifrado de la instalación"));
        // Complete and on the disk before it takes its name: a key file cut short would
        // lose every password stored under it.
        const platform::FileWrite written = platform::writeWholeFile(path, fresh, false, 0600);
        if (written.ok)
            return QCryptographicHash::hash(fresh, QCryptographicHash::Sha256);
        if (!written.existed)
            keyError(written.error);
        // Another instance made it first: use theirs.
        file = platform::readRegularFile(path, false);
    }
    switch (file.status) {
    case platform::FileStatus::Ok:
        break;
    case platform::FileStatus::Missing:
        keyError(QStringLiteral("No se encontró el archivo de clave %1: las contraseñas "
                                "guardadas no se pueden leer. Restáurelo desde una copia de "
                                "seguridad o vuelva a registrar las conexiones.")
                     .arg(path));
    case platform::FileStatus::NotRegular:
    case platform::FileStatus::Unreadable:
    case platform::FileStatus::NotOwn:
    case platform::FileStatus::TooLarge:
        keyError(QStringLiteral("El archivo de clave %1 no es un archivo común o no se puede "
                                "leer. Reemplácelo por el archivo de clave de esta instalación.")
                     .arg(path));
    }
    if (file.data.size() != kKeySize)
        keyError(QStringLiteral("El archivo de clave %1 tiene %2 bytes y debe tener %3. "
                                "Restáurelo desde una copia de seguridad; si no la hay, bórrelo y "
                                "vuelva a registrar las conexiones con sus contraseñas.")
                     .arg(path, QString::number(file.data.size()), QString::number(kKeySize)));
    if (file.stamp.mode & 077)
        keyError(QStringLiteral("El archivo de clave %1 puede ser leído o modificado por otros "
                                "usuarios. Déjelo sólo para su dueño (chmod 600 %1) y vuelva a "
                                "intentarlo.")
                     .arg(path));
    // The rule of every file the program obeys: the user's own, in a folder of the user's.
    const QString ajeno = platform::ownershipRefusal(path, file.stamp);
    if (!ajeno.isEmpty())
        keyError(ajeno);
    return QCryptographicHash::hash(file.data, QCryptographicHash::Sha256);
}

struct CipherContext {
    const Cifrado &f = cifrado();
    EVP_CIPHER_CTX *ctx = f.EVP_CIPHER_CTX_new();
    ~CipherContext() { f.EVP_CIPHER_CTX_free(ctx); }
};

const auto *uc(const QByteArray &b)
{
    return reinterpret_cast<const unsigned char *>(b.constData());
}

QByteArray encrypt(const QByteArray &key, const QByteArray &plain)
{
    QByteArray nonce(kNonceSize, '\0');
    if (cifrado().RAND_bytes(reinterpret_cast<unsigned char *>(nonce.data()), kNonceSize) != 1)
        return {};
    CipherContext c;
    QByteArray out(plain.size() + 16, '\0');
    QByteArray tag(kTagSize, '\0');
    int len = 0, total = 0;
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    if (!c.ctx
        || c.f.EVP_EncryptInit_ex(c.ctx, c.f.EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || c.f.EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1
        || c.f.EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, uc(key), uc(nonce)) != 1
        || c.f.EVP_EncryptUpdate(c.ctx, o, &len, uc(plain), int(plain.size())) != 1)
        return {};
    total = len;
    if (c.f.EVP_EncryptFinal_ex(c.ctx, o + total, &len) != 1)
        return {};
    total += len;
    if (c.f.EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, tag.data()) != 1)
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
    if (!c.ctx
        || c.f.EVP_DecryptInit_ex(c.ctx, c.f.EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || c.f.EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1
        || c.f.EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, uc(key), uc(nonce)) != 1
        || c.f.EVP_DecryptUpdate(c.ctx, o, &len, uc(body), int(body.size())) != 1)
        return std::nullopt;
    total = len;
    if (c.f.EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1
        || c.f.EVP_DecryptFinal_ex(c.ctx, o + total, &len) != 1)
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

platform::Currency UtilGeneral::ConvierteImporte(const QVariant &texto) const
{
    if (!texto.isValid() || texto.isNull())
        return {};
    if (texto.metaType() == QMetaType::fromType<platform::Currency>())
        return texto.value<platform::Currency>();
    // Integers and exact decimals by their digits; a binary number as CCur reads it.
    if (texto.typeId() == QMetaType::Bool || texto.typeId() == QMetaType::Double
        || texto.typeId() == QMetaType::Float)
        return platform::ValCurrency(platform::NumberText(platform::CCur(amountOf(texto)), 4));
    if (isNumberType(texto) || texto.metaType() == QMetaType::fromType<platform::Decimal>())
        return platform::ValCurrency(texto.toString());
    return platform::ValCurrency(normalizedAmount(texto.toString()));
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
    const QString t = texto.toString();
    return soloDigitos(t) || platform::IsNumeric(t);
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
    const QString carpeta = platform::OwnLogFolder();
    opciones.archivoLog = !m_archivoLog.isEmpty() ? m_archivoLog
        : carpeta.isEmpty()                       ? QString()
                                                  : carpeta + QLatin1String(kNombreLogErrores);
    return ReportaError(error, botones, rutina, opciones);
}

void UtilGeneral::FijaArchivoLog(const QString &ruta)
{
    m_archivoLog = ruta;
}

QString UtilGeneral::CodificaClave(const QString &clave) const
{
    const QByteArray sealed = encrypt(installationKey(true), clave.toUtf8());
    if (sealed.isEmpty())
        keyError(QStringLiteral("No se pudo cifrar la contraseña"));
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
    const QByteArray key = installationKey(false);
    const auto plain = decoded ? decrypt(key, *decoded) : std::nullopt;
    if (!plain)
        keyError(QStringLiteral("La contraseña guardada no se puede leer con la clave de esta "
                                "instalación: está dañada o se guardó con otra clave. Vuelva a "
                                "registrar la conexión con su contraseña."));
    return QString::fromUtf8(*plain);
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
