#pragma once

#include "station/log/relogio_servidor.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <optional>
#include <utility>

// One row of the production log (talvo_pcp.producao_automatica) as the
// station writes it; a null value leaves its column null.
struct RegistroProducaoAutomatica {
    // When the box was handled, on the database's clock, whole seconds: set
    // for a row kept in the journal; a row written at once takes the time of
    // its writing.
    QDateTime dataCriacao;
    int idLinhaProducao = 0;
    QVariant idPreEtiqueta;
    QVariant idLoteEntrada;
    QVariant dataProducao;
    QVariant stringPlc;
    QString mensagemErro;
    QVariant idTabelaPcp;
    // The box's identity; null on lines journaled before boxes had one.
    QUuid idCaixa;
    // Set for a row kept before the server's clock could be measured
    // (dataCriacao is then the station's own time): its moment on the
    // station's monotonic clock, by which the replay puts it on the server's.
    std::optional<InstanteMonotonico> instanteSemHora;
};

// The production log rows the station could not write while its database
// was out of reach: an append-only file, one line per row, each line on disk
// before the box is answered. The rows go to the database in order once the
// connection is back. Each station and line has its own journal, so several
// stations of one computer never write or replay each other's rows.
class TDiarioProducao {
public:
    // "producao_automatica-<station>-linha<line>.diario", the station's name
    // percent-encoded (only letters, digits, "-", "_" and "%" remain).
    static QString nomeDoArquivo(const QString &estacao, int linha);
    // The station's journal in the deployment settings' state folder.
    static QString caminhoDaEstacao(const QString &estacao, int linha);

    explicit TDiarioProducao(QString caminho);

    const QString &caminho() const { return m_caminho; }

    // Files are opened never through a link (see arquivo_estado.h).
    // Creates the journal's folder (owner only) and file when missing, so a
    // station that cannot keep its journal says so before its first box.
    // Throws with the folder's or the file's error.
    void preparar() const;
    // Appends one row and syncs it to disk. A write that fails part-way is
    // cut back to the last complete line, so no two rows are ever joined
    // (so is every write to the journal's other files); throws with the
    // system's reason in words.
    void acrescentar(const RegistroProducaoAutomatica &registro);
    // The rows kept, oldest first. A line that cannot be read (cut short by
    // a crash, without its line end, or with a value that does not fit its
    // column) is moved to the journal's ".separado" file and reported in
    // `separadas` with the reason. When they cannot be moved (a full disk),
    // they stay in the journal, `naoSeparadas` says why, and the rows are
    // read all the same. Throws when the journal cannot be read.
    QList<RegistroProducaoAutomatica> registros(QStringList &separadas, QString &naoSeparadas) const;
    // Lines kept. A journal that cannot be read holds nothing this run can
    // write: 0, and `ilegivel` (when given) gets why.
    int quantidade(QString *ilegivel = nullptr) const;
    // The journals this journal's station keeps in its folder, one per line
    // (this one among them when it exists), by name.
    static QStringList diariosDaMesmaEstacao(const QString &caminho);

    // Takes the rows of the journal one file kept for every station of the
    // folder before each station had its own: the first station to start
    // moves them into its journal, so they reach the database with its next
    // replay (each row carries its own line). Returns how many rows it took.
    // Throws with the file's error, saying where the old journal is.
    int adotarDiarioAntigo();
    // Takes, the same way, the rows of the journals of this station's other
    // lines (whose claims the caller holds), and of any such journal a
    // crash left half taken. Returns how many rows it took; throws as
    // adotarDiarioAntigo does.
    int adotarOutraLinha(const QString &outro);
    // The other lines' journals a crash left half taken.
    QStringList outrasLinhasPorTomar() const;
    // Empties the journal once its rows are in the database.
    void esvaziar();
    // Moves every row to the ".separado" file, where they stay for the
    // support team when the database refuses them.
    void separar();
    // Appends rows the database refused to the ".separado" file, each with
    // the reason it was refused; nothing when the list is empty. Throws with
    // the file's error.
    void separar(const QList<std::pair<RegistroProducaoAutomatica, QString>> &recusados) const;
    // A line of the ".separado" file: the row when it can be read, and why
    // it was set aside.
    struct Separado {
        QByteArray linha;
        QString motivo;
        std::optional<RegistroProducaoAutomatica> registro;
    };
    // The line a refused row is kept as, with its reason.
    static Separado paraSeparar(const RegistroProducaoAutomatica &registro, const QString &motivo);
    QList<Separado> separados() const;
    // Replaces the ".separado" file by these lines.
    void manterSeparados(const QList<Separado> &restantes) const;

private:
    int tomar(const QString &origem, const QString &tomado);

    QString m_caminho;
};
