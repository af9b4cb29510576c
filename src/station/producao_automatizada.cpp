#include "station/producao_automatizada.h"

TF_ProducaoAutomatizada *F_ProducaoAutomatizada = nullptr;

TF_ProducaoAutomatizada::TF_ProducaoAutomatizada(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Produção Automática - Conexão Balança/Leitor Serial"));
    resize(1137, 634);
}
