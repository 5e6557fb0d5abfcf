#pragma once

// The suite's utility object: null-safe values, text, number and date helpers, fixed-width
// and right-aligned codes, the stored password form and the error handler TrataError.

#include "platform/Amounts.h"
#include "platform/VbError.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

class QWidget;

namespace suite {

class UtilGeneral {
public:
    QString AjustaLargo(const QString &texto, int largo) const;
    QString CompletaLargo(const QString &texto, int largo) const;
    // The amount a value holds, every digit of money's range kept (a text is read as Val
    // reads it, with the regional separators); VbError 6 beyond that range.
    platform::Currency ConvierteImporte(const QVariant &texto) const;
    long ConvierteEntero(const QVariant &texto) const;
    bool EsNumerico(const QVariant &texto) const;
    bool EstaVacio(const QVariant &texto) const;
    // Null (and a missing value) becomes the empty text; anything else is returned as is.
    QVariant ValorNoNulo(const QVariant &valor) const;
    int CuentaPalabras(const QString &texto) const;
    QString QuitaCaracteres(const QString &texto, const QString &caracter,
                            const QString &caracter2 = QString(),
                            const QString &caracter3 = QString()) const;
    QString Reemplaza(const QString &texto, const QString &buscado,
                      const QString &reemplazo) const;
    void PreparaFormulario(QWidget *ventana, int opcion = 0) const;
    void MuestraEspera(bool activo) const;
    // Right-aligned, blank-padded on the left to `largo`; an empty code stays empty.
    QString AlineaDerecha(const QString &codigo, int largo = 4) const;
    // A complete SQL date literal, in the form the database layer stores dates.
    QString FechaSQL(const QDateTime &fecha) const;
    QString FechaSQL(const QDate &fecha) const;
    // A day-first date text ("dd/mm/yyyy", optional time); a text that is no date gives NULL.
    QString FechaSQL(const QString &fecha) const;
    // Shows the error, appends it to the error log, returns the button pressed.
    int TrataError(const platform::VbError &error, std::optional<int> botones = std::nullopt,
                   const QString &rutina = QString());
    void FijaArchivoLog(const QString &ruta);
    QString ArchivoLog() const { return m_archivoLog; }
    // The stored form is AES-256-GCM under the installation's key (PLANOR_CLAVE, else the
    // key file "clave.key" of the program folder, made on first use): kPrefijoClave plus
    // base64url, so it holds no comma, no line break and no leading double quote.
    // Raises VbError 75 when no sound key can be had (the key file missing on reading, not
    // a regular file, of the wrong size or open to other users), saying what to do.
    QString CodificaClave(const QString &clave) const;
    // A text without the prefix (a password written in clear, a legacy entry) is returned
    // as it is; a text with the prefix that does not decrypt raises VbError 75, never an
    // empty password.
    QString DecodificaClave(const QString &texto) const;
    static constexpr char kPrefijoClave[] = "KXC1.";
    QString AgregaBarra(const QString &ruta) const;
    QString ReemplazaTexto(const QString &texto, const QString &buscado,
                           const QString &reemplazo) const;

private:
    QString m_archivoLog;
};

// The program's shared instance, created at first use.
UtilGeneral &utilGeneral();

} // namespace suite
