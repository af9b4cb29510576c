#include "label_fixture.h"

#include <QFile>

LabelTest::LabelTest()
{
    qputenv("ClientName", "ESTACAO-ETIQUETA");
    fixture.exec(QStringLiteral(
        "truncate talvo_ven.layout_exp, talvo_pcp.parametro_balanca, talvo_pcp.lote_entrada, talvo_pcp.pedido_etiqueta_caixa, "
        "talvo_pcp.lote_entrada_nao_impresso, talvo_pcp.lote_entrada_lote_abate, talvo_pcp.conta_corrente_lote, "
        "talvo_pcp.producao_automatica, talvo_pcp.prateleira, talvo_pcp.item_prateleira, talvo_pcp.segunda_via, "
        "talvo_pcp.etiqueta_interna, talvo_pcp.linha_producao, talvo_pcp.parametro_numero_etiqueta, "
        "talvo_fis.empresa, talvo_pec.registro_abate, talvo_ven.produto, talvo_mat.material"));
    // Every recorded use of a layout leaves a row here.
    static bool usesRecorded = false;
    if (!usesRecorded) {
        usesRecorded = true;
        fixture.exec(QStringLiteral(
            "create table public.uso_layout (id_layout_exp numeric);"
            "create function public.registra_uso_layout() returns trigger language plpgsql as $$ "
            "begin insert into public.uso_layout values (new.id_layout_exp); return new; end $$;"
            "create trigger uso_layout after update of data_utilizacao on talvo_ven.layout_exp "
            "for each row execute function public.registra_uso_layout();"));
    }
    fixture.exec(QStringLiteral("truncate public.uso_layout"));
}

void LabelTest::insertLayout(int id, const QString &sql, const QString &zpl203, const QString &zpl300,
                             const QString &zpl600)
{
    auto literal = [](const QString &text) {
        if (text.isNull())
            return QStringLiteral("null");
        return QStringLiteral("'") + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) +
               QStringLiteral("'");
    };
    fixture.exec(QStringLiteral("insert into talvo_ven.layout_exp (id_layout_exp, descricao, sql, novo_layout, "
                                "layout_etiqueta, layout_etiqueta_300dpi, layout_etiqueta_600dpi) "
                                "values (%1, 'Layout %1', %2, 1, %3, %4, %5)")
                     .arg(id)
                     .arg(literal(sql), literal(zpl203), literal(zpl300), literal(zpl600)));
}

int LabelTest::usesOf(int id)
{
    return fixture.scalar(QStringLiteral("select count(*) from public.uso_layout where id_layout_exp = %1").arg(id))
        .toInt();
}

QString LabelTest::port(const QString &name) const
{
    return folder.filePath(name);
}

QByteArray LabelTest::read(const QString &name) const
{
    QFile file(folder.filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QStringList LabelTest::messages() const
{
    QStringList texts;
    for (const auto &dialog : recorder.dialogs)
        texts.append(dialog.text);
    return texts;
}

LabelSink::LabelSink()
{
    m_process.start(QStringLiteral(TALVO_BIN_DIR "/label-sink"),
                    {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--output"),
                     m_folder.filePath(QStringLiteral("labels.zpl"))});
    if (!m_process.waitForStarted() || !m_process.waitForReadyRead())
        ADD_FAILURE() << "label-sink did not start";
    const QString line = QString::fromLatin1(m_process.readLine()).trimmed();
    m_port = quint16(line.section(QLatin1Char(':'), -1).toUInt());
}

LabelSink::~LabelSink()
{
    m_process.terminate();
    m_process.waitForFinished();
}

QByteArray LabelSink::waitForJobs(int jobs)
{
    while (m_jobs < jobs) {
        if (!m_process.canReadLine() && !m_process.waitForReadyRead(30000)) {
            ADD_FAILURE() << "label-sink wrote " << m_jobs << " of " << jobs << " jobs";
            break;
        }
        while (m_process.canReadLine()) {
            if (m_process.readLine().startsWith("label-sink: received"))
                ++m_jobs;
        }
    }
    return received();
}

QByteArray LabelSink::received() const
{
    QFile file(m_folder.filePath(QStringLiteral("labels.zpl")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
