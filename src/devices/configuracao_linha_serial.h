#pragma once

#include "devices/parametrizacao_periferico.h"

class QSerialPort;

// Line settings of the station's ports from the peripheral parameters. Baud
// rates outside the port's table and data bits outside 5 to 8 leave the
// port's current setting; stop bits 1 and 1.5 are kept, anything else is two.
void ConfigurarLinhaBalanca(QSerialPort &porta, const TParametrizacaoPeriferico &parametros);
void ConfigurarLinhaLeitor(QSerialPort &porta, const TParametrizacaoPeriferico &parametros);
