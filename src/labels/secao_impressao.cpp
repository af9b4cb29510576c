#include "labels/secao_impressao.h"

std::mutex SecaoImpressao;
