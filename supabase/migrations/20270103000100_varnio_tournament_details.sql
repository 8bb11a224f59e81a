-- Varnio sync backend, fifth step: the rest of the stakes, a tournament's
-- place and bullets, and the player's tags.
--
-- Seven columns after the existing ones, each nullable and without a
-- default: a push of an earlier program names only the columns it knows, so
-- its upsert leaves these as they are, and rows stored before this step hold
-- null ("not given") in all of them.
--
--   small_blind      float8  finite, >= 0, at most big_blind when both are known
--   straddle         float8  finite, >= 0, at least big_blind when both are known
--   finish_position  bigint  >= 1, at most field_size when both are known
--   entries          bigint  the bullets bought (1 + re-entries), >= 1
--   addons           bigint  >= 0
--   bounties         float8  the part of cash_out won from bounties: finite,
--                            0 to cash_out
--   tags             text    the tag set as the program writes it: 1 to 10
--                            tags joined by ", ", each 1 to 30 characters
--                            with no comma, no control character and no
--                            space at either end ("good table, tilt")
--
-- Each rule is a CHECK constraint named after what it demands, so a refused
-- push is answered with SQLSTATE 23514 naming the rule, as the limits of the
-- fourth step are. No stored row can break them (the columns are new and
-- null), so they are added validated. An earlier program's push is held to
-- the rules that compare two columns too: one that lowers field_size below a
-- stored finish_position, big_blind past a stored small_blind or cash_out
-- below stored bounties is refused until the record is changed by a program
-- that shows those fields.
--
-- The guard's tie order (see the fourth step) goes on with the new columns
-- after notes, in this order; numbers compare numerically, tags by their
-- UTF-8 bytes.

alter table varnio.sessions
    add column small_blind double precision,
    add column straddle double precision,
    add column finish_position bigint,
    add column entries bigint,
    add column addons bigint,
    add column bounties double precision,
    add column tags text;

-- NaN counts as greater than every number in PostgreSQL, so ">= 0" alone would let it in.
alter table varnio.sessions
    add constraint sessions_small_blind_finite_0_to_big_blind
        check (small_blind not in ('NaN', 'Infinity') and small_blind >= 0
               and (big_blind is null or small_blind <= big_blind)),
    add constraint sessions_straddle_finite_at_least_big_blind
        check (straddle not in ('NaN', 'Infinity') and straddle >= 0
               and (big_blind is null or straddle >= big_blind)),
    add constraint sessions_finish_position_1_to_field_size
        check (finish_position >= 1 and (field_size is null or finish_position <= field_size)),
    add constraint sessions_entries_at_least_1
        check (entries >= 1),
    add constraint sessions_addons_not_negative
        check (addons >= 0),
    add constraint sessions_bounties_finite_0_to_cash_out
        check (bounties not in ('NaN', 'Infinity') and bounties >= 0 and bounties <= cash_out),
    -- One tag: no comma and no control character anywhere, no space at
    -- either end; 1 to 30 characters (code points, as char_length counts).
    add constraint sessions_tags_1_to_10_of_30_characters
        check (tags ~ ('^' || '[^, \x01-\x1f\x7f\u0080-\u009f]([^,\x01-\x1f\x7f\u0080-\u009f]{0,28}[^, \x01-\x1f\x7f\u0080-\u009f])?'
                       || '(, [^, \x01-\x1f\x7f\u0080-\u009f]([^,\x01-\x1f\x7f\u0080-\u009f]{0,28}[^, \x01-\x1f\x7f\u0080-\u009f])?){0,9}$'));

-- The guard of the fourth step with the new columns in the tie order: runs
-- before every insert and update of a row, whoever writes it.
create or replace function varnio.sessions_guard()
returns trigger
language plpgsql
set search_path = ''
as $$
declare
    incoming_wins boolean;
begin
    if new.updated_at > now() + interval '24 hours' then
        raise exception 'updated_at % is more than 24 hours ahead of the server clock', new.updated_at
            using errcode = '23514';
    end if;
    if tg_op = 'UPDATE' then
        if new.updated_at < old.updated_at then
            return null;
        end if;
        if new.updated_at = old.updated_at then
            -- The first field that differs decides; "x is null or y > x"
            -- makes null the lowest value. Equal contents leave the CASE
            -- without a result: the row is skipped as well.
            incoming_wins := case
                when new.deleted <> old.deleted then new.deleted
                when new.type is distinct from old.type then
                    old.type is null or new.type collate "C" > old.type collate "C"
                when new.buy_in is distinct from old.buy_in then
                    old.buy_in is null or new.buy_in > old.buy_in
                when new.cash_out is distinct from old.cash_out then
                    old.cash_out is null or new.cash_out > old.cash_out
                when new.location is distinct from old.location then
                    old.location is null or new.location collate "C" > old.location collate "C"
                when new.date is distinct from old.date then
                    old.date is null or new.date collate "C" > old.date collate "C"
                when new.hours is distinct from old.hours then
                    old.hours is null or new.hours > old.hours
                when new.big_blind is distinct from old.big_blind then
                    old.big_blind is null or new.big_blind > old.big_blind
                when new.field_size is distinct from old.field_size then
                    old.field_size is null or new.field_size > old.field_size
                when new.game is distinct from old.game then
                    old.game is null or new.game collate "C" > old.game collate "C"
                when new.start_time is distinct from old.start_time then
                    old.start_time is null or new.start_time collate "C" > old.start_time collate "C"
                when new.expenses is distinct from old.expenses then
                    old.expenses is null or new.expenses > old.expenses
                when new.notes is distinct from old.notes then
                    old.notes is null or new.notes collate "C" > old.notes collate "C"
                when new.small_blind is distinct from old.small_blind then
                    old.small_blind is null or new.small_blind > old.small_blind
                when new.straddle is distinct from old.straddle then
                    old.straddle is null or new.straddle > old.straddle
                when new.finish_position is distinct from old.finish_position then
                    old.finish_position is null or new.finish_position > old.finish_position
                when new.entries is distinct from old.entries then
                    old.entries is null or new.entries > old.entries
                when new.addons is distinct from old.addons then
                    old.addons is null or new.addons > old.addons
                when new.bounties is distinct from old.bounties then
                    old.bounties is null or new.bounties > old.bounties
                when new.tags is distinct from old.tags then
                    old.tags is null or new.tags collate "C" > old.tags collate "C"
            end;
            -- "x is null or y > x" is null when y is null: the stored value wins.
            if incoming_wins is not true then
                return null;
            end if;
        end if;
    end if;
    new.received_at := now();
    return new;
end;
$$;
