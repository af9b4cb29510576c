'use strict';
// The plant board: polls /plant.json and draws every line. Texts from the
// database only ever reach the page as text nodes (textContent), never as
// markup.
(function () {
  const LANGUAGES = ['pt', 'es', 'en'];
  const UI = {
    title: ['Linhas da planta', 'Líneas de la planta', 'Plant lines'],
    lines: ['linhas', 'líneas', 'lines'],
    needPerson: ['precisam de uma pessoa', 'necesitan una persona', 'need a person'],
    readAt: ['lido às', 'leído a las', 'read at'],
    waiting: ['Lendo a planta…', 'Leyendo la planta…', 'Reading the plant…'],
    databaseDown: ['Banco de dados inacessível desde', 'Base de datos inaccesible desde', 'Database unreachable since'],
    noLines: ['Nenhuma linha automática ativa.', 'Ninguna línea automática activa.', 'No active automated line.'],
    recorded: ['gravadas hoje', 'grabadas hoy', 'recorded today'],
    refused: ['recusadas hoje', 'rechazadas hoy', 'refused today'],
    last15: ['últimos 15 min', 'últimos 15 min', 'last 15 min'],
    pace: ['caixas por hora', 'cajas por hora', 'boxes per hour'],
    lastBox: ['Última caixa', 'Última caja', 'Last box'],
    reprint: ['Etiquetas a reimprimir', 'Etiquetas a reimprimir', 'Labels to reprint'],
    uncertain: ['Etiquetas incertas', 'Etiquetas inciertas', 'Uncertain labels'],
    conveyor: ['Esteira', 'Cinta', 'Conveyor'],
    connected: ['conectada', 'conectada', 'connected'],
    disconnected: ['desconectada', 'desconectada', 'not connected'],
    unknown: ['—', '—', '—'],
    printer: ['Impressora', 'Impresora', 'Printer'],
    printerOk: ['ok', 'ok', 'ok'],
    printerFailing: ['com falha', 'con fallo', 'failing'],
    station: ['Estação', 'Estación', 'Station'],
    other: ['Outros erros', 'Otros errores', 'Other errors'],
    chart: ['Última hora, por minuto: gravadas e recusadas', 'Última hora, por minuto: grabadas y rechazadas',
            'Last hour, per minute: recorded and refused'],
    state_running: ['Rodando', 'En marcha', 'Running'],
    state_stopped: ['Parada', 'Detenida', 'Stopped'],
    state_no_station: ['Sem estação', 'Sin estación', 'No station'],
    state_database_outage: ['Banco em falha', 'Base de datos en fallo', 'Database outage'],
    state_printer_failing: ['Impressora com falha', 'Impresora con fallo', 'Printer failing'],
    state_silent: ['Sem notícias há {n} s', 'Sin noticias hace {n} s', 'No news for {n} s'],
    reason_silent: ['estação em silêncio', 'estación en silencio', 'station silent'],
    reason_stopped_in_shift: ['parada durante o turno', 'detenida durante el turno', 'stopped during its shift'],
    reason_database_outage: ['banco de dados em falha', 'base de datos en fallo', 'database outage'],
    reason_printer_failing: ['impressora com falha', 'impresora con fallo', 'printer failing'],
    reason_refusals: ['muitas recusas', 'muchos rechazos', 'many refusals'],
  };
  // The station's coded refusals, in the production log's words and their translations.
  const ERRORS = {
    ERROR_0001: ['Não leitura de pré-etiqueta na balança', 'Pre-etiqueta no leída en la balanza', 'Pre-label not read at the scale'],
    ERROR_0002: ['Não leitura de peso na balança', 'Peso no leído en la balanza', 'Weight not read at the scale'],
    ERROR_0003: ['Peso fora do range ou diferente com o primário', 'Peso fuera del rango o diferente del primario', 'Weight out of range or different from the primary'],
    ERROR_0004: ['Código não gerado no encaixotamento (Caixa não existe)', 'Código no generado en el encajonado (Caja no existe)', 'Code not generated at boxing (Box does not exist)'],
    ERROR_0005: ['Código com etiqueta de caixa gerada (Caixa já utilizada)', 'Código con etiqueta de caja generada (Caja ya utilizada)', 'Code with a box label already generated (Box already used)'],
    ERROR_0006: ['Código sem ordem de produção', 'Código sin orden de producción', 'Code without a production order'],
    ERROR_0007: ['Peso médio não coincide com pesagem', 'Peso medio no coincide con el pesaje', 'Average weight does not match the weighing'],
    ERROR_0008: ['Peso abaixo do permitido', 'Peso por debajo de lo permitido', 'Weight below the allowed'],
    ERROR_0009: ['Peso acima do permitido', 'Peso por encima de lo permitido', 'Weight above the allowed'],
    ERROR_0010: ['Não leitura de quantidade de peças', 'Cantidad de piezas no leída', 'Piece count not read'],
    ERROR_0011: ['Quantidade de peças abaixo do permitido', 'Cantidad de piezas por debajo de lo permitido', 'Piece count below the allowed'],
    ERROR_0012: ['Quantidade de peças acima do permitido', 'Cantidad de piezas por encima de lo permitido', 'Piece count above the allowed'],
    ERROR_0013: ['Quantidade de OP acima do permitido', 'Cantidad de OP por encima de lo permitido', 'Order quantity above the allowed'],
    ERROR_0014: ['Linha de produção não está ativa ou não pertence a linha automática', 'Línea de producción no activa o no perteneciente a la línea automática', 'Production line not active or not an automated line'],
    ERROR_0015: ['Utilização de peso padrão fora do limite mínimo e máximo permitidos', 'Uso de peso estándar fuera de los límites mínimo y máximo permitidos', 'Standard weight used outside the allowed minimum and maximum'],
    ERROR_0016: ['Item já concluído!', '¡Ítem ya concluido!', 'Item already completed!'],
    ERROR_0017: ['Quantidade de peça informada ultrapassou a quantidade restante possível em relação a matéria prima que entrou na produção!', '¡La cantidad de piezas informada supera la cantidad restante posible de la materia prima que entró en la producción!', 'The piece count given exceeds what is left of the raw material that entered production!'],
    ERROR_0018: ['Coleta de amostra não realizada!', '¡Toma de muestra no realizada!', 'Sample not collected!'],
    ERROR_0019: ['Layout de etiqueta com diferença no tamanho de caracteres permitidos.', 'Layout de etiqueta con diferencia en el tamaño de caracteres permitido.', 'Label layout differs from the allowed character length.'],
    ERROR_0020: ['Caixa selecionada para amostra.', 'Caja seleccionada para muestra.', 'Box selected for sampling.'],
    ERROR_0021: ['Esta O.P já atingiu a quantidade de peso programada para este produto!', '¡Esta O.P ya alcanzó la cantidad de peso programada para este producto!', 'This order has already reached the weight planned for this product!'],
    ERROR_0022: ['Falta pesar o restante da O.P', 'Falta pesar el resto de la O.P', 'The rest of the order is still to be weighed'],
    ERROR_0023: ['Não leitura de pré-etiqueta na Aplipack', 'Pre-etiqueta no leída en la Aplipack', 'Pre-label not read at the Aplipack'],
    ERROR_0024: ['Timeout do leitor (ERRO1) Torfresma', 'Tiempo de espera del lector (ERRO1) Torfresma', 'Reader timeout (ERRO1) Torfresma'],
    ERROR_0025: ['Falha na leitura (ERRO2) Torfresma', 'Fallo en la lectura (ERRO2) Torfresma', 'Read failure (ERRO2) Torfresma'],
    ERROR_0026: ['Falha comunicaçõa balança (ERRO3) Torfresma', 'Fallo de comunicación con la balanza (ERRO3) Torfresma', 'Scale communication failure (ERRO3) Torfresma'],
    ERROR_0027: ['Falha balança (ERRO4) Torfresma', 'Fallo de la balanza (ERRO4) Torfresma', 'Scale failure (ERRO4) Torfresma'],
    ERROR_0028: ['Timeout do leitor (No Read) WR', 'Tiempo de espera del lector (No Read) WR', 'Reader timeout (No Read) WR'],
    ERROR_9992: ['Erro na impressão da etiqueta testeira', 'Error en la impresión de la etiqueta testera', 'Error printing the box label'],
    ERROR_9993: ["Erro ao montar estrutura de leitura: Quantidade de tag's divergente", 'Error al montar la estructura de lectura: cantidad de tags divergente', 'Error building the read structure: tag count differs'],
    ERROR_9994: ["Erro ao buscar nomes da tag's na tabela de parâmetros", 'Error al buscar los nombres de los tags en la tabla de parámetros', 'Error reading the tag names from the parameter table'],
    ERROR_9995: ['Tag referente ao servidor divergente ou não parametrizada', 'Tag del servidor divergente o no parametrizado', 'Server tag differs or is not configured'],
    ERROR_9996: ['Tag referente ao identificador de leitura divergente ou não parametrizada', 'Tag del identificador de lectura divergente o no parametrizado', 'Read identifier tag differs or is not configured'],
    ERROR_9997: ['Tag referente aos dados da balança divergente ou não parametrizada', 'Tag de los datos de la balanza divergente o no parametrizado', 'Scale data tag differs or is not configured'],
    ERROR_9998: ['Tag referente a confirmação de leitura divergente ou não parametrizada', 'Tag de confirmación de lectura divergente o no parametrizado', 'Read confirmation tag differs or is not configured'],
    ERROR_9999: ['Erro geral', 'Error general', 'General error'],
  };
  // How bad a station's state is: the worst of a line's stations is the line's.
  const SEVERITY = ['no_station', 'stopped', 'running', 'printer_failing', 'database_outage', 'silent'];

  function chooseLanguage() {
    const asked = new URLSearchParams(window.location.search).get('lang');
    if (LANGUAGES.includes(asked)) return asked;
    const browser = (navigator.language || 'pt').slice(0, 2);
    return LANGUAGES.includes(browser) ? browser : 'pt';
  }
  const language = chooseLanguage();
  const li = LANGUAGES.indexOf(language);
  const t = (key) => UI[key][li];

  function el(tag, className, text) {
    const node = document.createElement(tag);
    if (className) node.className = className;
    if (text !== undefined && text !== null) node.textContent = String(text);
    return node;
  }
  const clock = (stamp) => (stamp ? String(stamp).slice(11, 19) : '—');

  function stationState(station) {
    if (station.silent) return 'silent';
    if (station.state === 'stopped') return 'stopped';
    if (station.database_outage) return 'database_outage';
    if (station.printer_failing) return 'printer_failing';
    return 'running';
  }

  function lineState(line) {
    let worst = { state: 'no_station', station: null };
    for (const station of line.stations) {
      const state = stationState(station);
      if (worst.station === null || SEVERITY.indexOf(state) > SEVERITY.indexOf(worst.state))
        worst = { state: state, station: station };
    }
    return worst;
  }

  function stateText(worst) {
    const text = t('state_' + worst.state);
    return worst.state === 'silent' ? text.replace('{n}', String(worst.station.seconds_without_news)) : text;
  }

  function figure(kind, value, label) {
    const box = el('div', 'figure ' + kind);
    box.append(el('div', 'value', value), el('div', 'label', label));
    return box;
  }

  function detail(label, value, kind) {
    const span = el('span', kind);
    span.append(el('span', null, label + ': '), el('b', null, value));
    return span;
  }

  const SVG = 'http://www.w3.org/2000/svg';
  function chart(lastHour) {
    const svg = document.createElementNS(SVG, 'svg');
    svg.setAttribute('class', 'chart');
    svg.setAttribute('viewBox', '0 0 600 100');
    svg.setAttribute('preserveAspectRatio', 'none');
    svg.setAttribute('role', 'img');
    svg.setAttribute('aria-label', t('chart'));
    const title = document.createElementNS(SVG, 'title');
    title.textContent = t('chart');
    svg.append(title);
    const recorded = lastHour.recorded, refused = lastHour.refused;
    const top = Math.max(1, ...recorded.map((r, i) => r + refused[i]));
    recorded.forEach((r, i) => {
      const bar = (kind, value, below) => {
        if (!value) return;
        const rect = document.createElementNS(SVG, 'rect');
        const height = (value / top) * 96;
        rect.setAttribute('class', kind);
        rect.setAttribute('x', String(i * 10 + 1));
        rect.setAttribute('width', '8');
        rect.setAttribute('y', String(100 - below - height));
        rect.setAttribute('height', String(height));
        svg.append(rect);
      };
      bar('recorded', r, 0);
      bar('refused', refused[i], (r / top) * 96);
    });
    return svg;
  }

  function codes(line) {
    const list = el('ul', 'codes');
    for (const entry of line.refused_by_code.slice(0, 4)) {
      const item = el('li');
      item.dataset.code = entry.code;
      const text = entry.code === 'OTHER' ? t('other') : entry.code + ' ' + (ERRORS[entry.code] ? ERRORS[entry.code][li] : '');
      item.append(el('span', 'count', entry.count), el('span', null, text));
      list.append(item);
    }
    return list;
  }

  function card(line) {
    const worst = lineState(line);
    const box = el('section', 'line' + (line.needs_person ? ' needs-person' : ''));
    box.id = 'line-' + line.line;
    box.dataset.state = worst.state;

    const head = el('div', 'line-head');
    head.append(el('span', 'line-name', line.name), el('span', 'state ' + worst.state, stateText(worst)));
    box.append(head);
    if (line.needs_person)
      box.append(el('div', 'reasons', line.reasons.map((r) => t('reason_' + r)).join(' · ')));

    const figures = el('div', 'figures');
    figures.append(figure('recorded', line.recorded, t('recorded')), figure('refused', line.refused, t('refused')),
                   figure('last15', line.recorded_last_15_min + line.refused_last_15_min, t('last15')),
                   figure('pace', line.pace_per_hour, t('pace')));
    box.append(figures);

    const details = el('div', 'details');
    const station = worst.station;
    details.append(detail(t('lastBox'), clock(line.last_box_at), 'last-box-at'),
                   detail(t('reprint'), line.reprint_offered, 'reprint'));
    // Only a supervisor settles these: shown when there are any.
    if (line.reprint_uncertain > 0)
      details.append(detail(t('uncertain'), line.reprint_uncertain, 'uncertain'));
    if (station) {
      const conveyor = station.conveyor_connected === null ? t('unknown')
                     : station.conveyor_connected ? t('connected') : t('disconnected');
      details.append(detail(t('station'), station.name, 'station-name'), detail(t('conveyor'), conveyor, 'conveyor'),
                     detail(t('printer'), station.printer_failing ? t('printerFailing') : t('printerOk'), 'printer'));
    }
    box.append(details);
    if (line.last_box_text !== null || line.last_box_message !== null) {
      const last = el('div', 'last-box');
      last.append(el('span', 'last-box-text', line.last_box_text), el('span', null, ' → '),
                  el('span', 'last-box-message', line.last_box_message));
      last.title = (line.last_box_text || '') + ' → ' + (line.last_box_message || '');
      box.append(last);
    }
    if (line.refused_by_code.length) box.append(codes(line));
    box.append(chart(line.last_hour));
    return box;
  }

  function render(doc) {
    const board = doc.board;
    const state = document.getElementById('read-state');
    state.classList.toggle('failing', board.database_error !== null);
    state.textContent = board.database_error !== null
      ? t('databaseDown') + ' ' + clock(board.database_error_since) + ': ' + board.database_error
      : board.read_at ? t('readAt') + ' ' + clock(board.read_at) : t('waiting');
    const main = document.getElementById('lines');
    if (!doc.plant) return;
    const lines = doc.plant.lines;
    const attention = lines.filter((l) => l.needs_person).length;
    document.getElementById('summary').textContent =
      lines.length + ' ' + t('lines') + (attention ? ' · ' + attention + ' ' + t('needPerson') : '');
    if (!lines.length) {
      main.replaceChildren(el('div', 'empty', t('noLines')));
    } else {
      main.replaceChildren(...lines.map(card));
    }
    document.body.dataset.readAt = board.read_at;
  }

  let refreshMs = 1000;
  async function poll() {
    try {
      const response = await fetch('/plant.json', { cache: 'no-store' });
      if (response.ok) {
        const doc = await response.json();
        refreshMs = doc.board.refresh_ms || refreshMs;
        render(doc);
      }
    } catch (e) {
      const state = document.getElementById('read-state');
      state.classList.add('failing');
      state.textContent = String(e);
    }
    window.setTimeout(poll, refreshMs);
  }

  document.documentElement.lang = language;
  document.title = 'Talvo · ' + t('title');
  document.getElementById('title').textContent = t('title');
  for (const link of document.querySelectorAll('#languages a'))
    link.classList.toggle('current', link.dataset.lang === language);
  document.getElementById('read-state').textContent = t('waiting');
  poll();
})();
