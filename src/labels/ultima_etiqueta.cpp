#include "labels/ultima_etiqueta.h"

TUltimaEtiqueta &TUltimaEtiqueta::instancia()
{
    static TUltimaEtiqueta ultima;
    return ultima;
}

void TUltimaEtiqueta::registrar(const QByteArray &etiqueta)
{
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
