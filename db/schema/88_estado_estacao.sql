-- How each running station is, as it says itself, and the read-only role of
-- the plant board that shows it.
--
-- A station writes its own row (one per station name) when its state changes
-- and every few seconds while it runs, on a connection of its own, so no box
-- waits on it. atualizado_em is the database's time of the last write: a row
-- that stopped moving while its station says it runs means the station went
-- silent (a crash, a lost network, a database outage behind it).

create table talvo_pcp.estado_estacao (
  estacao             varchar(60) primary key,
  id_linha_producao   numeric,
  estado              varchar(10) not null,     -- 'rodando' or 'parado'
  banco_em_falha      numeric(1) default 0 not null,  -- the station's database connection is being recovered
  impressora_em_falha numeric(1) default 0 not null,  -- the last label of the station failed
  esteira_conectada   numeric(1),               -- null when the link cannot tell (PLC tags)
  ultima_caixa        timestamp(0),
  ultimo_erro         varchar(4000),
  atualizado_em       timestamp(0) not null
);
create index estado_estacao_linha on talvo_pcp.estado_estacao (id_linha_producao);

-- The plant board reads with a login of its own that is a member of this
-- role: it may read what the board shows and nothing else.
do $$
begin
  if not exists (select 1 from pg_roles where rolname = 'talvo_painel') then
    create role talvo_painel nologin;
  end if;
end
$$;
grant usage on schema talvo_pcp to talvo_painel;
grant select on talvo_pcp.linha_producao, talvo_pcp.parametros, talvo_pcp.producao_automatica,
                talvo_pcp.lote_entrada, talvo_pcp.estado_estacao to talvo_painel;

-- Labels that failed, per line and time: the board counts those offered for
-- reprint at every refresh without reading the rest of the day's boxes.
create index producao_automatica_falha_etiqueta on talvo_pcp.producao_automatica (id_linha_producao, data_criacao)
  where mensagem_erro like 'ERROR_9992%';
