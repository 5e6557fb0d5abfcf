// The descriptions the platform gives its own error numbers, in the Spanish the suite's
// users see: the runtime's, the tree control's and the data objects'. Errors raised by
// number take their text from here, and nowhere else.

#include "platform/VbError.h"

#include <QHash>

namespace platform {

QString DescripcionError(long number)
{
    static const QHash<long, QString> kTextos{
        {5, QStringLiteral("Llamada a procedimiento o argumento no válidos")},
        {6, QStringLiteral("Desbordamiento")},
        {7, QStringLiteral("Memoria insuficiente")},
        {9, QStringLiteral("El subíndice está fuera del intervalo")},
        {11, QStringLiteral("División por cero")},
        {13, QStringLiteral("No coinciden los tipos")},
        {52, QStringLiteral("Nombre o número de archivo incorrecto")},
        {53, QStringLiteral("No se encontró el archivo")},
        {62, QStringLiteral("La entrada pasó del final del archivo")},
        {70, QStringLiteral("Permiso denegado")},
        {75, QStringLiteral("Error de acceso a la ruta o el archivo")},
        {76, QStringLiteral("No se encontró la ruta de acceso")},
        {91, QStringLiteral("Variable de objeto o bloque With no establecido")},
        {94, QStringLiteral("Uso no válido de Null")},
        {424, QStringLiteral("Se requiere un objeto")},
        {438, QStringLiteral("El objeto no admite esta propiedad o método")},
        {457, QStringLiteral("Esta clave ya está asociada a un elemento de esta colección")},
        {3021,
         QStringLiteral("BOF o EOF es True, o el registro actual se eliminó. La operación "
                        "solicitada requiere un registro actual.")},
        {3219, QStringLiteral("No se permite la operación en este contexto.")},
        {3251,
         QStringLiteral("El conjunto de registros actual no admite actualizaciones. Puede "
                        "deberse a una limitación del proveedor o del tipo de bloqueo "
                        "seleccionado.")},
        {3265,
         QStringLiteral("No se puede encontrar el elemento en la colección que corresponde "
                        "al nombre o al ordinal solicitado.")},
        {3704, QStringLiteral("No se permite la operación si el objeto está cerrado.")},
        {3705, QStringLiteral("No se permite la operación si el objeto está abierto.")},
        {3706,
         QStringLiteral("No se puede encontrar el proveedor. Es posible que no esté "
                        "instalado correctamente.")},
        {3709,
         QStringLiteral("No se puede usar la conexión para realizar esta operación. Está "
                        "cerrada o no es válida en este contexto.")},
        // OLE DB's: the row to update or delete is gone.
        {long(int(0x80040E38u)),
         QStringLiteral("No se puede encontrar la fila para actualizar. Puede que "
                        "algunos valores hayan cambiado desde la última lectura.")},
        {35601, QStringLiteral("No se encontró el elemento")},
        {35602, QStringLiteral("La clave no es única en la colección")},
    };
    return kTextos.value(number,
                         QStringLiteral("Error definido por la aplicación o por el objeto"));
}

} // namespace platform
