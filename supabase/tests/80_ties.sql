-- Versions of one record with the same updated_at: the guard lets the greater
-- contents win, so whichever version reaches the server first, the server
-- ends with the same row as every device that applies the same rule. Equal
-- contents change nothing, received_at included.
\set alice '11111111-1111-4111-8111-111111111111'
begin;
select tests.seed();
set local timezone to 'UTC';

-- A hosted project's database sorts text by a language's rules (en_US.UTF-8
-- on Supabase), in which "cash" comes before "Cash" and "é" before "z"; the
-- tie order must not follow them. For this test the text columns take such a
-- collation, as they would have there.
alter table varnio.sessions
    alter column type type text collate "en-x-icu",
    alter column location type text collate "en-x-icu",
    alter column date type text collate "en-x-icu",
    alter column game type text collate "en-x-icu",
    alter column start_time type text collate "en-x-icu",
    alter column notes type text collate "en-x-icu",
    alter column tags type text collate "en-x-icu",
    alter column wallet type text collate "en-x-icu";

-- (name, changes of version a, changes of version b, the version that must
-- win: 'a', 'b', or '=' when the two are equal in content). Both versions
-- start from one record and carry the same updated_at unless a case says
-- otherwise.
create temp table tie_cases (id serial, name text, a jsonb, b jsonb, winner text) on commit drop;
insert into tie_cases (name, a, b, winner) values
    ('a tombstone beats a live version whose fields order higher', '{"deleted": true, "type": "A"}', '{"type": "Z"}', 'a'),
    ('the greater type wins', '{"type": "Tournament"}', '{"type": "Cash"}', 'a'),
    ('texts compare by bytes: lower case after upper case', '{"type": "cash"}', '{"type": "Cash"}', 'a'),
    ('texts compare by bytes: é after z', '{"location": "é"}', '{"location": "z"}', 'a'),
    ('a text after its own beginning', '{"location": "Club B"}', '{"location": "Club"}', 'a'),
    ('dates compare as text: 2024-3-7 after 2024-03-07', '{"date": "2024-3-7"}', '{"date": "2024-03-07"}', 'a'),
    ('numbers compare as numbers: 100 after 20', '{"buy_in": 100}', '{"buy_in": 20}', 'a'),
    ('numbers compare as numbers: -1 after -2', '{"big_blind": -1}', '{"big_blind": -2}', 'a'),
    ('null is lower than empty text', '{"location": ""}', '{"location": null}', 'a'),
    ('null is lower than zero', '{"hours": 0}', '{"hours": null}', 'a'),
    ('null is lower than a negative number', '{"big_blind": -5}', '{"big_blind": null}', 'a'),
    ('the first field that differs decides', '{"buy_in": 101, "cash_out": 0}', '{"buy_in": 100, "cash_out": 999}', 'a'),
    ('location outranks date', '{"location": "Z", "date": "2000-01-01"}', '{"location": "A", "date": "2025-12-31"}', 'a'),
    ('field_size decides when all before it are equal', '{"field_size": 120}', '{"field_size": 9}', 'a'),
    ('game decides when all before it are equal', '{"game": "PLO"}', '{"game": "NLH"}', 'a'),
    ('start_time decides when all before it are equal', '{"start_time": "20:00"}', '{"start_time": "19:30"}', 'a'),
    ('expenses decide when all before them are equal', '{"expenses": 5.5}', '{"expenses": 5}', 'a'),
    ('notes decide when all before them are equal', '{"notes": "b"}', '{"notes": "a"}', 'a'),
    ('small_blind decides when all before it are equal', '{"small_blind": 1}', '{"small_blind": 0.5}', 'a'),
    ('straddle decides when all before it are equal', '{"straddle": 5}', '{"straddle": 4}', 'a'),
    ('finish_position decides when all before it are equal', '{"finish_position": 9}', '{"finish_position": 3}', 'a'),
    ('entries decide when all before them are equal', '{"entries": 2}', '{"entries": 1}', 'a'),
    ('addons decide when all before them are equal', '{"addons": 1}', '{"addons": null}', 'a'),
    ('bounties decide when all before them are equal', '{"bounties": 20}', '{"bounties": 0}', 'a'),
    ('tags decide by bytes: lower case after upper case', '{"tags": "tilt"}', '{"tags": "Tilt"}', 'a'),
    ('wallet, the last field, decides when all before it are equal',
     '{"wallet": "f47ac10b-58cc-4372-a567-0e02b2c3d479"}', '{"wallet": "0e02b2c3-58cc-4372-a567-f47ac10bd479"}', 'a'),
    ('wallets compare by bytes: lower case after upper case', '{"wallet": "b"}', '{"wallet": "B"}', 'a'),
    ('no wallet is lower than a wallet', '{"wallet": "0"}', '{"wallet": null}', 'a'),
    ('tags outrank the wallet', '{"tags": "b", "wallet": "0"}', '{"tags": "a", "wallet": "f"}', 'a'),
    ('notes outrank the fields after them', '{"notes": "b", "small_blind": 0}', '{"notes": "a", "small_blind": 1}', 'a'),
    ('equal contents', '{}', '{}', '='),
    ('0 and -0 are one number', '{"buy_in": 0}', '{"buy_in": -0.0}', '='),
    ('a newer stamp wins over contents that order higher',
     '{"updated_at": "2025-03-05T23:00:00.001Z", "type": "A"}', '{"deleted": true, "type": "Z"}', 'a');

create temp table answered (uuid text) on commit drop;
grant select on tie_cases to authenticated;
grant insert on answered to authenticated;

select plan((select count(*)::int * 2 from tie_cases) + 4);

-- One version of the record: a complete record within the limits, with changes.
create function pg_temp.version(uuid text, changes jsonb)
returns json
language sql
as $$
    select json_build_array(jsonb_build_object(
        'type', 'Cash', 'buy_in', 100, 'cash_out', 150, 'location', 'Club', 'date', '2025-03-05',
        'hours', 3, 'big_blind', 2, 'field_size', null, 'game', 'NLH', 'start_time', '19:30',
        'expenses', 5, 'notes', 'fine', 'small_blind', null, 'straddle', null, 'finish_position', null,
        'entries', null, 'addons', null, 'bounties', null, 'tags', null, 'wallet', null,
        'uuid', uuid, 'user_id', '11111111-1111-4111-8111-111111111111',
        'updated_at', '2025-03-05T23:00:00Z', 'deleted', false) || changes)
$$;

-- Whether the stored row holds that version: its stamp, flag and fields,
-- numbers compared as numbers.
create function pg_temp.holds(row_uuid text, version json)
returns boolean
language sql
as $$
    select (s.updated_at, s.deleted, s.type, s.buy_in, s.cash_out, s.location, s.date, s.hours, s.big_blind,
            s.field_size, s.game, s.start_time, s.expenses, s.notes, s.small_blind, s.straddle,
            s.finish_position, s.entries, s.addons, s.bounties, s.tags, s.wallet)
           is not distinct from
           (v.updated_at, v.deleted, v.type, v.buy_in, v.cash_out, v.location, v.date, v.hours, v.big_blind,
            v.field_size, v.game, v.start_time, v.expenses, v.notes, v.small_blind, v.straddle,
            v.finish_position, v.entries, v.addons, v.bounties, v.tags, v.wallet)
      from varnio.sessions s, json_populate_record(null::varnio.sessions, version -> 0) v
     where s.uuid = row_uuid
$$;

-- Each case twice: record ab-<id> gets version a first, then b; ba-<id> the
-- other way round.
select tests.authenticate_as(:'alice');
\o /dev/null
select tests.push_as_sent(pg_temp.version('ab-' || id, a)), tests.push_as_sent(pg_temp.version('ba-' || id, b))
  from tie_cases order by id;
\o

-- The first versions as received long ago, past the guard, to tell a written
-- row from a kept one.
reset role;
alter table varnio.sessions disable trigger sessions_guard;
update varnio.sessions set received_at = '2000-01-01T00:00:00Z' where uuid like 'ab-%' or uuid like 'ba-%';
alter table varnio.sessions enable trigger sessions_guard;

-- The second versions arrive, as a push that asks for the rows written.
select tests.authenticate_as(:'alice');
insert into answered select tests.push_kept(pg_temp.version('ab-' || id, b)) from tie_cases order by id;
insert into answered select tests.push_kept(pg_temp.version('ba-' || id, a)) from tie_cases order by id;
reset role;

select ok(pg_temp.holds('ab-' || id, pg_temp.version('', case winner when 'b' then b else a end))
          and pg_temp.holds('ba-' || id, pg_temp.version('', case winner when 'b' then b else a end)),
          format('%s: both orders of arrival end with %s', name,
                 case winner when '=' then 'the one version' else 'version ' || winner end))
  from tie_cases order by id;

-- (ab received again, ba received again, ab in the answer, ba in the answer)
select is(array[(select received_at <> '2000-01-01T00:00:00Z' from varnio.sessions where uuid = 'ab-' || id),
                (select received_at <> '2000-01-01T00:00:00Z' from varnio.sessions where uuid = 'ba-' || id),
                exists (select 1 from answered a where a.uuid = 'ab-' || id),
                exists (select 1 from answered a where a.uuid = 'ba-' || id)],
          array[winner = 'b', winner = 'a', winner = 'b', winner = 'a'],
          format('%s: only a second version that wins is written, received again and named in the answer', name))
  from tie_cases order by id;

-- An earlier program names only the eight fields it knows; its push of the
-- same version (the details stay as stored) is equal in content.
select tests.authenticate_as(:'alice');
select lives_ok(format($$select tests.push_as_sent(%L)$$, pg_temp.version('old-1', '{}')), 'a record with details is stored');
reset role;
alter table varnio.sessions disable trigger sessions_guard;
update varnio.sessions set received_at = '2000-01-01T00:00:00Z' where uuid = 'old-1';
alter table varnio.sessions enable trigger sessions_guard;
select tests.authenticate_as(:'alice');
select is_empty(format($$select tests.push_kept(%L)$$, json_build_array(json_build_object(
                    'type', 'Cash', 'buy_in', 100, 'cash_out', 150, 'location', 'Club', 'date', '2025-03-05',
                    'hours', 3, 'big_blind', 2, 'field_size', null, 'uuid', 'old-1', 'user_id', :'alice',
                    'updated_at', '2025-03-05T23:00:00Z', 'deleted', false))),
                'an earlier program''s push of the same version writes nothing');
-- The same program's version of equal stamp whose fields order higher wins, details kept.
select results_eq(format($$select tests.push_kept(%L)$$, json_build_array(json_build_object(
                      'type', 'Cash', 'buy_in', 100, 'cash_out', 151, 'location', 'Club', 'date', '2025-03-05',
                      'hours', 3, 'big_blind', 2, 'field_size', null, 'uuid', 'old-1', 'user_id', :'alice',
                      'updated_at', '2025-03-05T23:00:00Z', 'deleted', false))),
                  array['old-1'], 'an earlier program''s version of equal stamp with a greater cash_out is written');
reset role;
select results_eq($$select cash_out, game collate "default", notes collate "default", received_at = now() from varnio.sessions where uuid = 'old-1'$$,
                  $$values (151::float8, 'NLH', 'fine', true)$$,
                  'the details stay and the row is received again only for the version that won');

select * from finish();
rollback;
