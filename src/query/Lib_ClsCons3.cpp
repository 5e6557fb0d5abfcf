#include "Lib_ClsCons3.h"

#include "startup/KXStuffContable.h"

namespace query {

Lib_ClsCons3::Lib_ClsCons3()
{
    MostrarStockenConsultas = startup::Cfg(QStringLiteral("MostrarStockenConsultas"));
    for (int i = 0; i < 4; ++i)
        StkNivel[i] = startup::Cfg(QStringLiteral("Stk_Nivel%1").arg(i + 1));
    UsaConsultaLike = startup::Cfg(QStringLiteral("UsaConsultaLike"));
}

Lib_ClsCons3 &gConsulta()
{
    static Lib_ClsCons3 instancia;
    return instancia;
}

} // namespace query
