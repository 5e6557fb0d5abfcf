#pragma once

// The suite's command bar: a strip of command items (icon, caption, badge, attention dot,
// check mark) that tells its host window which item was clicked, or which item a function
// key forwarded by the host stands for. Hosts enable, disable, show and hide items through
// the per-item properties; colours, font and icon folder come from the suite's settings.

#include "BarLayout.h"
#include "PropertyBag.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>
#include <QWidget>

class QAction;

namespace commandbar {

// One item of the bar. Slots above the item count hold the reset values.
struct ItemRecord {
    QString mTag;
    QString mTagMayus; // mTag upper-cased: items are looked up by it many times a keystroke
    QString mCaption;
    QString mToolTip;
    QString mIconFile;
    QString mIconOverFile;
    QString mIconDisFile;
    bool mVisible = false;
    bool mEnabled = true;
    qint32 mBadge = 0;
    bool mAttention = false;
    qint32 mAttentionColor = RGB(220, 64, 64);
    bool mCheckable = false;
    bool mChecked = false;
    QImage mPicture; // loaded from an icon file that is not a PNG
    bool mHasIconFile = false;

    void ponTag(const QString &tag)
    {
        mTag = tag;
        mTagMayus = tag.toUpper();
    }
};

// Per-item Enabled and Visible properties: a stem names one item tag.
#define UTILVEX_PROPIEDAD_ITEM(Stem, Tag)                                                         \
    QVariant Stem##Enabled()                                                                      \
    {                                                                                             \
        return LeeItemEnabled(QStringLiteral(Tag));                                               \
    }                                                                                             \
    void Stem##Enabled(const QVariant &zValue)                                                    \
    {                                                                                             \
        FijaItemEnabled(QStringLiteral(Tag), zValue, QStringLiteral(#Stem "Enabled"));            \
    }                                                                                             \
    QVariant Stem##Visible()                                                                      \
    {                                                                                             \
        return LeeItemVisible(QStringLiteral(Tag));                                               \
    }                                                                                             \
    void Stem##Visible(const QVariant &zValue)                                                    \
    {                                                                                             \
        FijaItemVisible(QStringLiteral(Tag), zValue, QStringLiteral(#Stem "Visible"));            \
    }

class UtilVex : public QWidget {
    Q_OBJECT

public:
    explicit UtilVex(QWidget *parent = nullptr);
    ~UtilVex() override;

    // Colour styles.
    void ApplyColorStyle(qint16 nStyle);
    void AplicarEstiloVSCode(bool MostrarTitulos, qint16 TamIconoPx);

    // Items.
    void LoadDefaultItems();
    void LoadDefaultItemsReportes();
    void ClearItems();
    bool AddItem(const QString &BTag, const QString &BCaption, const QString &BToolTip = QString(),
                 bool bCheckable = false);
    bool SetItemIcon(const QString &BTag, const QString &zFile);
    void SetItemBadge(const QString &BTag, qint32 nCount);
    void SetItemAttention(const QString &BTag, bool bAttention, qint32 nColor = -1);
    bool ItemAttention(const QString &BTag) const;
    void SetItemAviso(const QString &BTag, bool bAviso, qint32 nColor = -1);
    bool ItemAviso(const QString &BTag) const;
    void SetItemVisible(const QString &BTag, bool bVisible);
    bool ItemVisible(const QString &BTag) const;
    void SetItemEnabled(const QString &BTag, bool bEnabled);
    bool ItemEnabled(const QString &BTag) const;
    void SetActive(const QString &BTag);
    // The host's key-down code; raises `click` with the item's tag word for Esc and the
    // function keys of the bar. The code is left unchanged.
    void KeyAnalisis(qint16 &KeyCode);
    void KeyAnalisis(int KeyCode);
    // The same keys (Esc, F2 .. F6, F10) as actions for the host window to hold: each
    // raises `click` as KeyAnalisis does, and is enabled only while it would raise one, so
    // a key whose item is unavailable goes on to the focused control.
    const QList<QAction *> &KeyActions() const { return mKeyActions; }
    // The action of one platform key code (null for a key that is not the bar's).
    QAction *KeyAction(qint16 KeyCode) const;
    void LoadVSCodeSample();
    void LoadIconsFromFolder(const QString &zFolder);
    void RefreshIcons();

    // Per-item properties.
    UTILVEX_PROPIEDAD_ITEM(Nuevo, "NUEVO")
    UTILVEX_PROPIEDAD_ITEM(Borrar, "BORRAR")
    UTILVEX_PROPIEDAD_ITEM(Reporte, "REPORTE")
    UTILVEX_PROPIEDAD_ITEM(Consulta, "CONSULTAR")
    UTILVEX_PROPIEDAD_ITEM(consultar, "CONSULTAR")
    UTILVEX_PROPIEDAD_ITEM(Planilla, "PLANILLA")
    UTILVEX_PROPIEDAD_ITEM(Cancelar, "CANCELAR")
    UTILVEX_PROPIEDAD_ITEM(Grabar, "GRABAR")
    UTILVEX_PROPIEDAD_ITEM(Cerrar, "CERRAR")
    UTILVEX_PROPIEDAD_ITEM(Cliente, "CLIENTE")
    UTILVEX_PROPIEDAD_ITEM(Pedido, "PEDIDO")
    UTILVEX_PROPIEDAD_ITEM(Remito, "REMITO")
    UTILVEX_PROPIEDAD_ITEM(Cajero, "CAJERO")
    UTILVEX_PROPIEDAD_ITEM(Caja, "CAJA")
    UTILVEX_PROPIEDAD_ITEM(UnidadNegocio, "UNIDADNEGOCIO")
    UTILVEX_PROPIEDAD_ITEM(Importar, "IMPORTAR")
    UTILVEX_PROPIEDAD_ITEM(ProcesarIA, "PROCESARIA")
    UTILVEX_PROPIEDAD_ITEM(Pantalla, "PANTALLA")
    UTILVEX_PROPIEDAD_ITEM(Impresora, "IMPRESORA")
    UTILVEX_PROPIEDAD_ITEM(Compartir, "COMPARTIR")
    UTILVEX_PROPIEDAD_ITEM(Ajustes, "AJUSTES")
    UTILVEX_PROPIEDAD_ITEM(Cambiar, "CAMBIAR")
    UTILVEX_PROPIEDAD_ITEM(Change, "CHANGE")
    UTILVEX_PROPIEDAD_ITEM(Caus, "CAUS")

    // Check members.
    void SetItemCheckable(const QString &BTag, bool bCheckable);
    bool ItemCheckable(const QString &BTag) const;
    void SetItemChecked(const QString &BTag, bool bChecked);
    bool ItemChecked(const QString &BTag) const;
    bool ImpresoraCheckable() const { return mImpresoraCheckable; }
    void ImpresoraCheckable(bool zValue);
    bool ImpresoraChecked() const { return mImpresoraChecked; }
    void ImpresoraChecked(bool zValue);
    bool CompartirCheckable() const { return mCompartirCheckable; }
    void CompartirCheckable(bool zValue);
    bool CompartirChecked() const { return mCompartirChecked; }
    void CompartirChecked(bool zValue);

    // Layout and appearance (Spanish and English names share one setting).
    bool ShowCaptions() const { return mShowCaptions; }
    void ShowCaptions(bool zValue);
    bool MostrarTitulo() const { return mShowCaptions; }
    void MostrarTitulo(bool zValue);
    QVariant ConTitulo() const { return QVariant(mShowCaptions); }
    void ConTitulo(const QVariant &zValue);
    bool Horizontal() const { return mHorizontal; }
    void Horizontal(bool zValue);
    bool ModoHorizontal() const { return mHorizontal; }
    void ModoHorizontal(bool zValue);
    bool AutoOrientacion() const { return mAutoOrientacion; }
    void AutoOrientacion(bool zValue);
    QVariant Enabled() const { return QVariant(mControlEnabled); }
    void Enabled(const QVariant &zValue);
    float ItemHeight() const { return mItemHeight; }
    void ItemHeight(float zValue);
    float ItemGap() const { return mItemGap; }
    void ItemGap(float zValue);
    float ButtonGap() const { return mItemGap; }
    void ButtonGap(float zValue);
    float SeparacionBotones() const { return mItemGap; }
    void SeparacionBotones(float zValue);
    float TopOffset() const { return mTopOffset; }
    void TopOffset(float zValue);
    float TopBotones() const { return mTopOffset; }
    void TopBotones(float zValue);
    float GroupGap() const { return mGroupGap; }
    void GroupGap(float zValue);
    QString GroupBreakAfterTag() const { return mGroupBreakTag; }
    void GroupBreakAfterTag(const QString &zValue);
    QString GroupBreakTag() const { return mGroupBreakTag; }
    void GroupBreakTag(const QString &zValue);
    float IconSize() const { return mIconSize; }
    void IconSize(float zValue);
    qint16 IconPx() const { return mIconPx; }
    void IconPx(qint16 zValue);
    qint16 TamanoIcono() const { return mIconPx; }
    void TamanoIcono(qint16 zValue);
    QString ImageFolder() const { return mImageFolder; }
    void ImageFolder(const QString &zValue);
    bool DebugMode() const { return mDebugMode; }
    void DebugMode(bool zValue);
    QString ContextUserName() const { return mContextUserName; }
    void ContextUserName(const QString &zValue);
    QString ContextDbName() const { return mContextDbName; }
    void ContextDbName(const QString &zValue);
    bool EstiloVSCode() const { return mEstiloVSCode; }
    void EstiloVSCode(bool zValue);
    qint16 Estilo() const { return mEstilo; }
    void Estilo(qint16 zValue);
    qint16 Theme() const { return mEstilo; }
    void Theme(qint16 zValue);
    qint32 NormalBackColor() const { return mNormalBackColor; }
    void NormalBackColor(qint32 zValue);
    qint32 ActiveBackColor() const { return mActiveBackColor; }
    void ActiveBackColor(qint32 zValue);
    qint32 ActiveBarColor() const { return mActiveBarColor; }
    void ActiveBarColor(qint32 zValue);

    void ActualizarBotones();

    // The container's calls: a bar placed new, a bar loaded with its host, the host's
    // design data saved.
    void InitProperties();
    void ReadProperties(const PropertyBag &PropBag);
    void WriteProperties(PropertyBag &PropBag) const;
    // The design data the suite's windows store for their bar: item height 600 and the
    // usual item states, with or without the style-5 colours (ignored when loading).
    static PropertyBag DatosDisenoHost(bool conEstilo = true);

    // Looking inside, for the host's diagnostics and the tests.
    int ItemCount() const { return mCount; }
    int Capacity() const { return mCapacity; }
    int LoadedUpper() const { return mLoadedUpper; }
    int ActiveIndex() const { return mActiveIndex; }
    int HoverIndex() const { return mHoverIndex; }
    const ItemRecord &Item(int i) const { return mItems.at(i); }
    QString ItemBoxTag(int i) const;
    // The default icon the item box shows (-1 for none).
    int ItemBoxIcon(int i) const;
    const DisposicionBarra &Disposicion() const { return mDisposicion; }
    AspectoItem Aspecto(int i) const;
    QString CaptionText(int i) const;
    QString CaptionFontName() const { return mCaptionFontName; }
    // The item's tile on the widget, in pixels; empty for a hidden item.
    QRect ItemRectPixels(int i) const;
    QString ArchivoIconoEstado(int i) const;
    QString CarpetaIconos() const;
    // The folder of the running module; tests point it elsewhere (empty: the real one).
    static void setCarpetaModulo(const QString &folder);

    static QString NormalizaCarpeta(const QString &texto);
    static bool ExisteCarpeta(const QString &path);
    static bool ExisteArchivoBarra(const QString &path);
    // An item's icon file in `folder`; `archivos`, the folder's file names when the caller
    // has read them (ArchivosDe), spares reading them again.
    static QString ArchivoIcono(const QString &folder, const QString &TAG,
                                const QStringList *archivos = nullptr);
    static QString ArchivoIconoVariante(const QString &folder, const QString &TAG,
                                        const QString &sufijo,
                                        const QStringList *archivos = nullptr);
    static QStringList ArchivosDe(const QString &folder);
    static qint16 IndiceIconoBase(const QString &tag);
    // The project's own picture of a default icon (0..18).
    static constexpr int kIconosIncorporados = 19;
    static QImage IconoIncorporado(int k);

signals:
    void click(QString &BTag);
    void CheckClick(QString BTag, bool Checked);
    // The container's property-changed notification.
    void PropertyChanged(const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool event(QEvent *event) override;

private:
    // One slot's display elements: item box, icon box, caption, badge and active bar.
    struct Elemento {
        QString picTag;   // the item box's Tag text
        int picIcon = -1; // default icon shown by the item box
        PartesItem partes;
        AspectoItem aspecto;
        QString captionText;
        // What captionText was fitted from: a repaint with the same caption, room and font
        // keeps it without measuring the text again.
        QString ajustadoDe;
        qreal anchoAjustado = -1;
        QFont fuenteAjustada;
        bool tileVisible = false;
        bool iconBoxVisible = false;
        bool captionVisible = false;
        bool badgeVisible = false;
    };

    void Construye();
    void IniciaActualizacion();
    void FinActualizacion();
    void AseguraCapacidad(int k);
    void CargaControles(int n);
    void LimpiaItem(int i);
    static bool EsBotonBasico(const QString &tag);
    void AgregaItemBase(const QString &tag, const QString &caption, const QString &tooltip);
    int BuscaIndice(const QString &texto) const;
    bool ItemDisponible(const QString &tag) const;
    QString PalabraDeTecla(qint16 KeyCode) const;
    void CreaAccionesTeclas();
    void ActualizaTeclas();
    bool EsItemCheckable(int i) const;
    bool EsItemMarcado(int i) const;
    void MarcaItem(int i, bool valor);
    void RepintaItem(int i);
    void CambiaHover(int i);
    void ClickItem(int i);
    void AplicaIconoBase(int i, const QString &tag);
    void UsaIconoBase(int i);
    void AseguraItemsBase();
    QVariant LeeItemEnabled(const QString &tag);
    QVariant LeeItemVisible(const QString &tag);
    void FijaItemEnabled(const QString &tag, const QVariant &valor, const QString &nombre);
    void FijaItemVisible(const QString &tag, const QVariant &valor, const QString &nombre);
    static qint16 NormalizaEstilo(qint16 n);
    static qint16 MapeaEstilo(qint16 n);
    qint16 EstiloDeContexto() const;
    qint16 EstiloDeArchivoIni(const QString &archivo) const;
    qint16 EstiloDeUsuarioIni(const QString &archivo) const;

    void AplicaFuenteIni();
    qint32 ColorFondoExterior() const;

    void Redibujar();
    void PintaItem(int i);
    void UbicaPartesItem(int i);
    bool TieneIconoItem(int i) const;
    int CuentaItemsVisibles() const;
    // The family the captions are drawn in: the setting's, else the first alternative the
    // machine has. The font database is slow to ask, so it is asked once per setting.
    static QString ResuelveFamilia(const QString &nombre);
    QFont FuenteCaption(const AspectoItem &a) const;
    float AltoTextoAg() const;
    void DibujaItem(QPainter &p, int i) const;
    void DibujaIcono(QPainter &p, int i, const QRectF &caja) const;
    bool DibujaPng(QPainter &p, const QString &file, const QRectF &caja) const;
    void DibujaImagen(QPainter &p, const QImage &img, const QRectF &caja, bool ajusta) const;
    void DibujaCheck(QPainter &p, int i, const QRectF &destino, qint32 backColor) const;
    void DibujaAviso(QPainter &p, int i, const QRectF &destino, qint32 backColor) const;
    int ItemEnPunto(const QPoint &pos) const;

    void ResuelveIconos(int i, const QString &folder, const QStringList *archivos = nullptr);
    void CargaIconoItem(int i);
    static QImage CargaImagenArchivo(const QString &path);
    QString CarpetaModulo() const;

    void Notifica(const QString &name) { emit PropertyChanged(name); }
    void LeeEstadosItems(const PropertyBag &bag);

    QVector<ItemRecord> mItems;
    QVector<Elemento> mElementos;
    int mCount = 0;
    int mCapacity = 0;
    int mLoadedUpper = 0;
    float mBaseFontSize = 0;
    int mBaseAlignment = 0;
    int mActiveIndex = -1;
    int mHoverIndex = -1;
    bool mControlEnabled = true;
    int mUpdateLock = 0;
    bool mRepaintPending = false;
    int mPressedIndex = -1;

    bool mShowCaptions = true;
    bool mHorizontal = false;
    bool mAutoOrientacion = true;
    float mItemHeight = 520;
    float mItemGap = 0;
    float mTopOffset = 10;
    float mGroupGap = 0;
    QString mGroupBreakTag;
    float mIconSize = 630;
    qint16 mIconPx = 42;
    qint16 mEstilo = 2;
    qint32 mNormalBackColor = RGB(52, 52, 52);
    qint32 mActiveBackColor = RGB(64, 64, 64);
    qint32 mActiveBarColor = RGB(255, 255, 255);
    QString mImageFolder;
    bool mDebugMode = false;
    bool mEstiloVSCode = false;
    QString mContextUserName;
    QString mContextDbName;
    bool mImpresoraCheckable = true;
    bool mImpresoraChecked = false;
    bool mCompartirCheckable = false;
    bool mCompartirChecked = false;
    QString mCaptionFontName = QStringLiteral("Segoe UI");
    QString mFamiliaCaption;
    // The caption height at the base size, measured once per size and family.
    mutable float mAltoTexto = 0;
    mutable float mAltoTextoDe = -1;

    DisposicionBarra mDisposicion;
    QList<QAction *> mKeyActions;
};

// The key preview of a host window: the bar sees a key of the focused control first, and the
// control still gets it after (F4 in a list both runs REPORTE and drops the list). True when
// the key must go no further: the command took the control away or closed its window.
bool VistaPreviaTecla(UtilVex &barra, QWidget *control, int KeyCode);

} // namespace commandbar

#undef UTILVEX_PROPIEDAD_ITEM
