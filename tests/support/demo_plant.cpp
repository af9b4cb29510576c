#include "support/demo_plant.h"

#include "support/test_database.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace testsupport {

void carregarPlantaDemo()
{
    static bool carregada = false;
    if (carregada)
        return;
    Connection conn;
    const QDir pasta(QStringLiteral(TALVO_SOURCE_DIR "/db/demo"));
    for (const QString &nome : pasta.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        QFile arquivo(pasta.filePath(nome));
        if (!arquivo.open(QIODevice::ReadOnly))
            throw std::runtime_error(("cannot read " + arquivo.fileName()).toStdString());
        conn.exec(QString::fromUtf8(arquivo.readAll()));
    }
    conn.exec(QStringLiteral("insert into talvo_pcp.usuario_linha_producao (id_linha_producao, usuario) "
                             "select id_linha_producao, session_user from talvo_pcp.linha_producao "
                             "on conflict do nothing"));
    carregada = true;
}

} // namespace testsupport
