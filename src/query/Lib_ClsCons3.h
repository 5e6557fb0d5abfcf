#pragma once

// The query engine: one shared instance that the code boxes' F5 and the browse windows use.
// A call turns a table name (through the query-mask file or the table's own columns) or a
// whole statement into the statement of a modal list or tree browse, shows it, and leaves
// the chosen values in ValorDevuelto and Valores. The start-up hands it the connection
// string and the query-mask file.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <optional>

namespace query {

class Lib_ClsCons3 {
public:
    // Reads the engine's settings, so the main connection must be open by then.
    Lib_ClsCons3();

    // ---- Public variables ----
    // Row colours of article lists by stock level (settings Stk_Nivel1..4).
    std::array<QVariant, 4> StkNivel;
    // Setting MostrarStockenConsultas.
    QString MuestraStock;
    // Columns a caller wants back in Valores (the look-up resolver fills it).
    QStringList CmpsDevueltos;
    // Values of the last browse; no list at all after a cancelled one.
    std::optional<QStringList> Valores = QStringList();
    std::optional<QStringList> Cantidades;
    // Browse with check boxes; back to false after every browse.
    bool Checks = false;
    // The value chosen in the last browse, empty when cancelled.
    QString ValorDevuelto;
    // The connection string with which the browse windows open their own queries.
    QString gConnString;
    // Full path of the query-mask file.
    QString gRutaMascaraConsultas;
    // Look a table's query definition up in the query-mask file first.
    bool gUsarMascarasConsultas = false;
    bool UsaCantidades = false;
    // Column whose value the browse returns; emptied at the end of every browse.
    QString CampoDevuelto;

    // ---- Public members ----
    // Options to tick (the first character "1" ticks one); Valores gets the ticked texts.
    // Returns an empty text.
    QString CheckOpciones(const QString &Titulo, QStringList *CmpsDevueltos,
                          const QStringList &Opc);
    // Options to choose one from; returns its text, empty when cancelled.
    QString MenuOpciones(const QString &Titulo, const QStringList &Opc);
    // Browses `sql` (a table or view name, or a whole statement) and leaves the choice in
    // ValorDevuelto and Valores. In-out arguments may be null.
    void ConsultaSearch(const QString &sql, QStringList *CmpsDevueltos = nullptr,
                        const QString &Clave = QString(), QString *CampoBusqueda = nullptr,
                        QString *Where = nullptr, const QString &SentenciaOpcional = QString(),
                        bool TreeView = false, const QString &ValoresDefault = QString());
    void GrabaConsultaDefault() {}
    // The lines of a text file to choose one from; returns it, empty when cancelled or
    // when the file does not exist.
    QString ConsultaDesdeArchivo(const QString &Titulo, const QString &QueArchivo,
                                 const QString &Separador = QString());

    // ---- The statement of a call, without a window ----
    // The statement ConsultaSearch would show, with CampoBusqueda and Where as the call
    // leaves them; nothing when the call ends with a message instead (already shown).
    std::optional<QString> ArmaSentencia(const QString &sql, QString &CampoBusqueda,
                                         QString &Where,
                                         const QString &SentenciaOpcional = QString());
    // Row limit of the built statements (setting TopConsArt, 1000 by default).
    int LimiteFilas() const;

private:
    std::optional<QString> sentenciaDeMascara(const struct MascaraConsulta &mascara,
                                              QString &CampoBusqueda, const QString &Where,
                                              int limite);
    QString sentenciaConstruida(const QString &tabla, QString &CampoBusqueda, const QString &Where,
                                int limite);
    QString opciones(const QString &Titulo, const QStringList &Opc, bool casillas,
                     bool primeraMarca);

    bool m_usaLike = false;
};

// The shared instance, created on first use and kept until the program ends.
Lib_ClsCons3 &gConsulta();
// Tests: drops the shared instance, so the next use reads the settings again.
void resetConsulta();

} // namespace query
