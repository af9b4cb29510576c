-- The production grid reads the day's log rows that carry no pre-label (boxes
-- the plant did not know). Through the index on id_pre_etiqueta it would read
-- every such row of the history before the day bounds them; this index holds
-- only those rows, by day. Safe to run again on an upgraded database.
create index if not exists producao_automatica_sem_pre_etiqueta
  on talvo_pcp.producao_automatica (data_criacao) where id_pre_etiqueta is null;

-- 5: the log rows without a pre-label indexed by day.
create or replace function talvo.versao_esquema() returns integer
  language sql immutable
as $$ select 5 $$;
