/*
 * Makes the UUIDs that identify log rows: new ones from the clock and random bits, derived ones
 * that come out the same for the same input.
 */
#include "station/log/identidade_caixa.h"

#include "station/log/mensagem_impressao.h"

#include <QDateTime>

QUuid novaIdentidadeCaixa()
{
    // Version 4 supplies the random bits; the time and the version replace
    // its first bits, its variant stays.
    QByteArray bytes = QUuid::createUuid().toRfc4122();
    const quint64 ms = quint64(QDateTime::currentMSecsSinceEpoch());
    // The highest byte goes first, so identities sort by time.
    for (int i = 0; i < 6; ++i)
        bytes[i] = char((ms >> (8 * (5 - i))) & 0xff);
    bytes[6] = char((bytes[6] & 0x0f) | 0x70);
    return QUuid::fromRfc4122(bytes);
}

QUuid identidadeDaLinha(const QUuid &idCaixa, const QString &mensagemErro)
{
    // A null identity is returned as it is: deriving from it would give unrelated rows the same
    // key.
    if (idCaixa.isNull() || mensagemErro != mensagens_erro::ERROR_9992)
        return idCaixa;
    return QUuid::createUuidV5(idCaixa, mensagens_erro::ERROR_9992);
}

QUuid identidadeDeLinhaAntiga(qsizetype posicao, const QByteArray &linha)
{
    static const QUuid linhasAntigas = QUuid::fromString(QStringLiteral("{5d0c2f0e-8c1a-4b57-9a43-6f2e1d7b3c90}"));
    // The position keeps two equal lines apart: "abc" at 3 is hashed as "3:abc".
    return QUuid::createUuidV5(linhasAntigas, QByteArray::number(posicao) + ':' + linha);
}
