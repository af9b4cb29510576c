#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

// Where one label's bytes go: opened, written once, closed. Each step tells
// whether it worked, since the operator's messages name the failing step.
class TCanalImpressora {
public:
    virtual ~TCanalImpressora() = default;
    virtual bool abrir() = 0;
    virtual bool escrever(const QByteArray &dados) = 0;
    virtual bool fechar() = 0;
};

// A printer port: "tcp://host[:port]" for a network label printer (raw,
// port 9100 by default), anything else a device or file path, appended to.
std::unique_ptr<TCanalImpressora> CriarCanalPorta(const QString &porta);
