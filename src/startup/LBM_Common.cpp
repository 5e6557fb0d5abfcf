#include "LBM_Common.h"

#include "KXStuffContable.h"

#include "platform/Vb.h"
#include "platform/VbError.h"

namespace startup {

qint16 gDigitosCapitulo = 0;
qint16 gDigitosSubCapitulo = 0;
qint16 gDigitosRubro = 0;
qint16 gDigitosSubRubro = 0;
qint16 gDigitosCuenta = 0;
qint16 gDigitosSubCuenta = 0;
qint16 gLargoCapitulo = 0;
qint16 gLargoSubCapitulo = 0;
qint16 gLargoRubro = 0;
qint16 gLargoSubRubro = 0;
qint16 gLargoCuenta = 0;
qint16 gLargoSubCuenta = 0;

const std::array<const char *, 6> kClavesDigitos = {"DIGITOS_CAPITULO", "DIGITOS_SUBCAPITULO",
                                                    "DIGITOS_RUBRO",    "DIGITOS_SUBRUBRO",
                                                    "DIGITOS_CUENTA",   "DIGITOS_SUBCUENTA"};

namespace {

std::array<qint16 *, 6> digitosModulo()
{
    return {&gDigitosCapitulo, &gDigitosSubCapitulo, &gDigitosRubro,
            &gDigitosSubRubro, &gDigitosCuenta,      &gDigitosSubCuenta};
}

std::array<qint16 *, 6> largosModulo()
{
    return {&gLargoCapitulo, &gLargoSubCapitulo, &gLargoRubro,
            &gLargoSubRubro, &gLargoCuenta,      &gLargoSubCuenta};
}

// The level settings, read from the company at every call: another workstation's change of
// the level digits shows in the next code put in display form. Its cost: FormateaCuenta takes
// about 80 us (twelve reads) where the settings cache answered in 7 us; a save on the
// 5,000-account bench company used 1.51x the raw program's processor time, as it did with the
// cache (1.49x-1.59x, same loaded machine), so no cache is kept.
std::array<QString, 6> textosNiveles()
{
    std::array<QString, 6> textos;
    for (size_t i = 0; i < textos.size(); ++i)
        textos[i] = Cfg(QString::fromLatin1(kClavesDigitos[i]));
    return textos;
}

// The platform's Mid: 1-based start, a length that runs past the end takes what there is.
// A view: the pieces are copied once, into the formatted code.
QStringView mid(const QString &text, int start, int length)
{
    if (start < 1 || length < 0)
        platform::VbError::raise(platform::vbErrInvalidCall);
    if (start > text.size())
        return {};
    return QStringView(text).mid(start - 1, length);
}

} // namespace

EstructuraNiveles EstructuraDesdeTextos(const std::array<QString, 6> &textos)
{
    EstructuraNiveles e;
    double anterior = 0;
    for (size_t i = 0; i < textos.size(); ++i) {
        const double valor = platform::Val(textos[i]);
        e.digitos[i] = platform::CInt(valor);
        e.largos[i] = platform::CInt(i == 0 ? valor : valor + anterior);
        anterior = e.largos[i];
    }
    return e;
}

QString FormateaCuentaCon(const QString &codigo, const EstructuraNiveles &n)
{
    const int largo = int(codigo.size());
    if (largo <= n.largos[0])
        return platform::Trim(codigo);
    // Every digit and at most four separators.
    QString texto;
    texto.reserve(largo + 4);
    texto += mid(codigo, 1, n.largos[0]);
    for (size_t nivel = 1; nivel < 5; ++nivel) {
        texto += QLatin1Char('-');
        texto += mid(codigo, n.largos[nivel - 1] + 1, n.digitos[nivel]);
        if (largo <= n.largos[nivel])
            return texto;
    }
    // The subcuenta follows the cuenta with no separator, with whatever comes after it.
    texto += mid(codigo, n.largos[4] + 1, largo);
    return texto;
}

void LeeDigitosNiveles()
{
    const EstructuraNiveles e = EstructuraDesdeTextos(textosNiveles());
    const auto destino = digitosModulo();
    for (size_t i = 0; i < destino.size(); ++i)
        *destino[i] = e.digitos[i];
}

void LeeLargosNiveles()
{
    const EstructuraNiveles e = EstructuraDesdeTextos(textosNiveles());
    const auto destino = largosModulo();
    for (size_t i = 0; i < destino.size(); ++i)
        *destino[i] = e.largos[i];
}

void refreshLevelStructure()
{
    // One reading of the settings fills both, so they cannot disagree.
    const EstructuraNiveles e = EstructuraDesdeTextos(textosNiveles());
    const auto digitos = digitosModulo();
    const auto largos = largosModulo();
    for (size_t i = 0; i < digitos.size(); ++i) {
        *digitos[i] = e.digitos[i];
        *largos[i] = e.largos[i];
    }
}

EstructuraNiveles EstructuraActual()
{
    EstructuraNiveles e;
    const auto d = digitosModulo();
    const auto l = largosModulo();
    for (size_t i = 0; i < 6; ++i) {
        e.digitos[i] = *d[i];
        e.largos[i] = *l[i];
    }
    return e;
}

QString FormateaCuenta(const QString &codigo)
{
    LeeDigitosNiveles();
    LeeLargosNiveles();
    return FormateaCuentaCon(codigo, EstructuraActual());
}

} // namespace startup
