#include "labels/ultima_etiqueta.h"

#include "platform/step_trace.h"

TUltimaEtiqueta &TUltimaEtiqueta::instancia()
{
    static TUltimaEtiqueta ultima;
    return ultima;
}

void TUltimaEtiqueta::registrar(const QByteArray &etiqueta)
{
    platform::traceStep("porta");
    {
        const QMutexLocker trava(&m_mutex);
        m_etiqueta = etiqueta;
    }
    emit registrada(etiqueta);
}

QByteArray TUltimaEtiqueta::etiqueta() const
{
    const QMutexLocker trava(&m_mutex);
    return m_etiqueta;
}
