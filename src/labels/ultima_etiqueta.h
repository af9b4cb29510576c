#pragma once

#include <QByteArray>
#include <QMutex>
#include <QObject>

// The bytes of the last label that went to a printer, for the station's view
// of it. Labels leave from the label generators' threads; a watcher is told
// through the signal, queued to its own thread.
class TUltimaEtiqueta : public QObject {
    Q_OBJECT
public:
    static TUltimaEtiqueta &instancia();

    // Any thread, once a label was handed to its printer.
    void registrar(const QByteArray &etiqueta);
    QByteArray etiqueta() const;

signals:
    void registrada(const QByteArray &etiqueta);

private:
    mutable QMutex m_mutex;
    QByteArray m_etiqueta;
};
