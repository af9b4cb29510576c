-- Oracle functions and operators on the default search path (see the note in
-- 00_extensions_roles.sql).  Each selected orafce function gets a twin in
-- "public": C functions are bound to the same library symbol, the others
-- forward to the orafce original.  pg_catalog is always searched first, so a
-- twin only adds the Oracle overloads PostgreSQL lacks and never replaces a
-- built-in with the same argument types.

do $$
declare
  f record;
  attrs text;
  call_args text;
  n int;
begin
  for f in
    select p.oid, p.proname, p.prolang, l.lanname, p.prosrc, p.probin,
           p.provolatile, p.proisstrict, p.proparallel, p.provariadic, p.pronargs,
           pg_get_function_arguments(p.oid) as args,
           pg_get_function_result(p.oid) as result,
           pg_get_function_identity_arguments(p.oid) as ident
      from pg_proc p
      join pg_namespace ns on ns.oid = p.pronamespace
      join pg_language l on l.oid = p.prolang
     where ns.nspname = 'oracle'
       and p.prokind = 'f'
       and p.proname in ('nvl2', 'lnnvl', 'nanvl', 'bitand',
                         'instr', 'add_months', 'last_day', 'months_between',
                         'next_day', 'trunc', 'round', 'to_char', 'to_date',
                         'to_number', 'dbtimezone', 'sessiontimezone', 'dump',
                         'lpad', 'rpad')
     order by p.proname, p.oid
  loop
    -- Padding of numbers only; text padding stays with pg_catalog.
    if f.proname in ('lpad', 'rpad')
       and f.ident !~ '^(numeric|bigint|integer|smallint),' then
      continue;
    end if;
    -- Skip signatures already published.
    if exists (select 1 from pg_proc q
                 join pg_namespace qn on qn.oid = q.pronamespace
                where qn.nspname = 'public' and q.proname = f.proname
                  and pg_get_function_identity_arguments(q.oid) = f.ident) then
      continue;
    end if;

    attrs := case f.provolatile when 'i' then ' immutable' when 's' then ' stable' else ' volatile' end
          || case when f.proisstrict then ' strict' else ' called on null input' end
          || case f.proparallel when 's' then ' parallel safe' when 'r' then ' parallel restricted' else ' parallel unsafe' end;

    if f.lanname = 'c' then
      execute format('create function public.%I(%s) returns %s language c%s as %L, %L',
                     f.proname, f.args, f.result, attrs, f.probin, f.prosrc);
    else
      call_args := '';
      for n in 1 .. f.pronargs loop
        if n > 1 then call_args := call_args || ', '; end if;
        if n = f.pronargs and f.provariadic <> 0 then
          call_args := call_args || 'variadic ';
        end if;
        call_args := call_args || '$' || n;
      end loop;
      execute format('create function public.%I(%s) returns %s language sql%s as %L',
                     f.proname, f.args, f.result, attrs,
                     format('select oracle.%I(%s)', f.proname, call_args));
    end if;
  end loop;
end
$$;

-- DECODE(expr, search1, result1 [, search2, result2 ...] [, default]).
-- Searches are compared with the expression after unifying their types, and
-- null matches null, as in Oracle.  Results come in a few concrete types so
-- that mixed result arguments (numeric and double, integer and numeric) find
-- one overload; orafce's anyelement-only searches refuse decode(:float, 0, ...).
do $$
declare
  t text;
  pares int;
  com_padrao boolean;
  args text;
  corpo text;
  i int;
begin
  foreach t in array array['text', 'numeric', 'double precision', 'integer', 'bigint',
                           'timestamp without time zone', 'timestamp with time zone', 'date']
  loop
    for pares in 1 .. 4 loop
      foreach com_padrao in array array[false, true] loop
        args := 'expr anycompatible';
        corpo := 'select case';
        for i in 1 .. pares loop
          args := args || format(', s%s anycompatible, r%s %s', i, i, t);
          corpo := corpo || format(' when expr is not distinct from s%s then r%s', i, i);
        end loop;
        if com_padrao then
          args := args || format(', padrao %s', t);
          corpo := corpo || ' else padrao';
        end if;
        corpo := corpo || ' end';
        execute format('create function public.decode(%s) returns %s language sql immutable parallel safe as %L',
                       args, t, corpo);
      end loop;
    end loop;
  end loop;
end
$$;

-- The one-row table of Oracle.
create view public.dual as select dummy from oracle.dual;

-- SYSDATE: the server's wall-clock time (session time zone) to the second,
-- fixed for the whole statement as in Oracle.
create function public.sysdate() returns oracle.date
  language sql stable parallel safe
  as $$ select date_trunc('second', statement_timestamp()::timestamp)::oracle.date $$;

-- Date arithmetic in days, as Oracle does: trunc(sysdate()) + 1,
-- trunc(sysdate()) + 0.99999, sysdate() - 7.
create function public.oracle_mais_dias(d timestamp, dias numeric) returns timestamp
  language sql immutable strict parallel safe
  as $$ select date_trunc('second', d + dias * interval '1 day') $$;
create function public.oracle_menos_dias(d timestamp, dias numeric) returns timestamp
  language sql immutable strict parallel safe
  as $$ select date_trunc('second', d - dias * interval '1 day') $$;
create operator public.+ (leftarg = timestamp, rightarg = numeric, procedure = public.oracle_mais_dias);
create operator public.- (leftarg = timestamp, rightarg = numeric, procedure = public.oracle_menos_dias);

-- NVL over mixed argument types (nvl(numeric_column, 0), nvl(null, 1)): the
-- arguments are unified the way CASE unifies them.  orafce's own overloads
-- make nvl(null, 1) ambiguous, so they are not published.
create function public.nvl(valor anycompatible, alternativa anycompatible) returns anycompatible
  language sql immutable parallel safe
  as $$ select coalesce(valor, alternativa) $$;

-- Oracle reads '' as null, so nvl(number_column, '') is legal there and gives
-- the number; keep that working for numeric columns.
create function public.nvl(valor numeric, alternativa text) returns numeric
  language sql immutable parallel safe
  as $$ select coalesce(valor, nullif(alternativa, '')::numeric) $$;

-- to_date() of a value that already is a date and time (bound date-time
-- parameters): keep it as it is.
create function public.to_date(valor timestamp) returns oracle.date
  language sql immutable strict parallel safe
  as $$ select date_trunc('second', valor)::oracle.date $$;

