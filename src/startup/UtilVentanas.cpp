#include "UtilVentanas.h"

#include "KXStuffContable.h"

#include "data/DB_Dll.h"
#include "data/SqlText.h"
#include "platform/Vb.h"
#include "suite/UtilGeneral.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QStatusBar>
#include <QVersionNumber>

#include <functional>

namespace startup {

bool gMultiMoneda = false;

namespace {

QLabel *panel(QStatusBar *barra, const char *clave)
{
    return barra ? barra->findChild<QLabel *>(QLatin1String(clave)) : nullptr;
}

void fijaPanel(QStatusBar *barra, const char *clave, const QString &texto)
{
    if (QLabel *p = panel(barra, clave))
        p->setText(texto);
}

void sinErrores(const std::function<void()> &paso)
{
    try {
        paso();
    } catch (const platform::VbError &) {
    }
}

QString descripcionCaja(data::DB_Dll &db, const QString &tabla, const QString &caja)
{
    return platform::Trim(db.DatosTabla(tabla, caja, QStringLiteral("Descripcion"),
                                        QStringLiteral("IdCajas"), 8)
                              .toString());
}

} // namespace

void ActualizaBarraEstado(QStatusBar *barra, const QString &mensaje)
{
    data::DB_Dll &db = data::gDB();
    const auto &util = suite::utilGeneral();
    sinErrores([&] { fijaPanel(barra, "MENSAJE", mensaje); });
    QLabel *servidor = panel(barra, "SERVER");
    if (servidor && !servidor->text().isEmpty())
        return;
    // Server, login and database; never the password.
    sinErrores([&] { fijaPanel(barra, "SERVER", QStringLiteral("Srv: ") + db.gServidor); });
    sinErrores([&] { fijaPanel(barra, "USUARIO", QStringLiteral("Uid: ") + db.gUsuario); });
    sinErrores([&] { fijaPanel(barra, "BASEDEDATOS", QStringLiteral("Db: ") + db.gDBName); });
    if (gCaja.isEmpty())
        gCaja = QStringLiteral("1");
    // The look-up compares the codes trimmed, so "1" finds the stored "   1".
    const QString alineada = util.AlineaDerecha(platform::Trim(gCaja), 4);
    QString descripcion;
    sinErrores([&] {
        descripcion = descripcionCaja(db, QStringLiteral("@Admin_V_TA_Cajas"), gCaja);
    });
    if (descripcion.isEmpty()) {
        sinErrores([&] {
            db.EjecutaConsultaSQL(QStringLiteral("INSERT INTO @Admin_V_TA_Cajas "
                                                 "(IDCAJAS,DESCRIPCION) VALUES(")
                                  + data::quotedLiteral(alineada) + QLatin1Char(',')
                                  + data::quotedLiteral(QStringLiteral("CAJA ") + gCaja)
                                  + QLatin1Char(')'));
        });
    }
    sinErrores([&] {
        fijaPanel(barra, "CAJA",
                  gCaja + QLatin1Char(' ')
                      + descripcionCaja(db, QStringLiteral("V_TA_Cajas"), gCaja));
    });
    sinErrores([&] {
        const QVersionNumber v =
            QVersionNumber::fromString(QCoreApplication::applicationVersion());
        fijaPanel(barra, "VERSION",
                  QStringLiteral("V.%1.%2.%3").arg(v.majorVersion()).arg(v.minorVersion())
                      .arg(v.microVersion()));
    });
}

void CargaMonedas(QComboBox *combo)
{
    gMultiMoneda = Cfg(QStringLiteral("UsaMultilesMonedas"))
                       .compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0;
    combo->setVisible(gMultiMoneda);
    combo->clear();
    if (gMultiMoneda) {
        data::DB_Dll &db = data::gDB();
        const auto &util = suite::utilGeneral();
        ado::Recordset rs;
        db.AbrirRecordset(QStringLiteral("SELECT * FROM TA_MONEDAS ORDER BY CODIGO"), rs, nullptr,
                          ado::adOpenDynamic, ado::adLockOptimistic);
        while (rs.State() != ado::adStateClosed && !rs.EOF_()) {
            combo->addItem(platform::Trim(
                util.ValorNoNulo(rs.value(QStringLiteral("Descripcion"))).toString()).toUpper());
            rs.MoveNext();
        }
        db.CierraRecordset(rs);
        if (combo->count() > 0)
            combo->setCurrentIndex(0);
    }
    combo->setVisible(gMultiMoneda);
}

} // namespace startup
