-- Columns the box recording of the automated station reads.

-- Product family of an order (read with its slaughter destination).
alter table talvo_pcp.tabela_pcp add column id_familia numeric;
