-- Receiving a subordinate unit's reports from the import schema expdv into the consolidating unit's tables.
-- Each call replaces the unit's report of the year (quarter 0) as a whole, or changes nothing and raises the
-- first fault found (unit, report, code). Only the stored lines that differ from the received ones are deleted,
-- and only the received lines not stored yet are inserted (lines are compared whole, NULL equal to NULL), so a
-- report received again unchanged writes nothing and a stored line keeps its id while it stays the same. A
-- unit with nothing imported for a report keeps what it has. Two runs for one sending unit wait for each
-- other on an advisory lock. The receipts that map codes leave the unit's codes they summed on one standard
-- code in tmpnhangop, which the caller reads in the same transaction.
-- The settlement lines received: reading them takes a right.
-- @stored-lines kveth.b01qt kveth.f0101qt

CREATE OR REPLACE FUNCTION kveth.ptao_tmp_tmpnhangop() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    -- the unit's codes that a receipt summed on one standard code, for the receiving log; it lives as long
    -- as the connection (the pool discards it) and each receipt empties it, because making and dropping it
    -- in every receipt costs more than the receipt itself
    IF to_regclass('pg_temp.tmpnhangop') IS NULL THEN
        CREATE TEMP TABLE tmpnhangop (
            ma_bc varchar(10), loai_ma varchar(10), ma_chuan varchar(30), ma_goc text
        );
    ELSE
        DELETE FROM tmpnhangop;
    END IF;
END
$$;
COMMENT ON FUNCTION kveth.ptao_tmp_tmpnhangop() IS
    'Tạo (hoặc làm trống) bảng tạm tmpnhangop: các mã của đơn vị gửi được cộng chung vào một mã chuẩn khi nhận';

CREATE OR REPLACE FUNCTION expdv.fnhan_b0tc(pnguon text, pma_dv2 text, pma_dv text, pnam integer)
RETURNS SETOF expdv.eb01tc LANGUAGE sql STABLE AS $$
    -- one import table chosen by name; the planner keeps only its branch, and the callers' plans are cached
    SELECT * FROM expdv.eb01tc WHERE pnguon = 'eb01tc' AND ma_dv2 = pma_dv2 AND ma_dv = pma_dv AND nam = pnam
    UNION ALL SELECT * FROM expdv.eb02tc
               WHERE pnguon = 'eb02tc' AND ma_dv2 = pma_dv2 AND ma_dv = pma_dv AND nam = pnam
    UNION ALL SELECT * FROM expdv.eb03atc
               WHERE pnguon = 'eb03atc' AND ma_dv2 = pma_dv2 AND ma_dv = pma_dv AND nam = pnam
    UNION ALL SELECT * FROM expdv.eb03btc
               WHERE pnguon = 'eb03btc' AND ma_dv2 = pma_dv2 AND ma_dv = pma_dv AND nam = pnam
    UNION ALL SELECT * FROM expdv.eb04tc
               WHERE pnguon = 'eb04tc' AND ma_dv2 = pma_dv2 AND ma_dv = pma_dv AND nam = pnam
    UNION ALL SELECT * FROM expdv.eb04atc
               WHERE pnguon = 'eb04atc' AND ma_dv2 = pma_dv2 AND ma_dv = pma_dv AND nam = pnam
    UNION ALL SELECT * FROM expdv.eb05tc
               WHERE pnguon = 'eb05tc' AND ma_dv2 = pma_dv2 AND ma_dv = pma_dv AND nam = pnam
$$;
COMMENT ON FUNCTION expdv.fnhan_b0tc(text, text, text, integer) IS
    'Các dòng đơn vị pma_dv gửi cho đơn vị pma_dv2 trong bảng nhập báo cáo tài chính pnguon (eb01tc … eb05tc) của năm pnam';

-- The template lines of report pma_bc with the amounts the unit sent in expdv.<pnguon>: a receipt's lines as
-- they are stored (a template line the unit sent nothing for stays, without amounts).
CREATE OR REPLACE FUNCTION kveth.fnhan_dong_b0tc(pnguon text, pma_dv2 text, pma_dv text, pnam integer,
                                                 pma_bc text)
RETURNS TABLE (ma_ct varchar, stt varchar, ten_hieu varchar, ma_hieu varchar, chitiet varchar, congthuc varchar,
               so_dau numeric, so_cuoi numeric, cot1 numeric, cot2 numeric, cot3 numeric, cot4 numeric,
               cot5 numeric, cot6 numeric, cot7 numeric, cot8 numeric, cot9 numeric, tong_cong numeric,
               du_dau numeric, tk411 numeric, tk413 numeric, tk421 numeric, tk4311 numeric, tk4318 numeric,
               tk4681 numeric, tk4688 numeric, cot_tc varchar, ma_kh varchar, ten_kh varchar, ma_hieux varchar,
               ma_ct0 varchar, thuyet_minh varchar, kieuin varchar)
LANGUAGE sql STABLE AS $$
    SELECT m.ma_ct, m.stt, m.ten_hieu, m.ma_hieu, m.chitiet, m.congthuc, e.so_dau, e.so_cuoi, e.cot1, e.cot2,
           e.cot3, e.cot4, e.cot5, e.cot6, e.cot7, e.cot8, e.cot9, e.tong_cong, e.du_dau, e.tk411, e.tk413,
           e.tk421, e.tk4311, e.tk4318, e.tk4681, e.tk4688, m.cot_tc, e.ma_kh, e.ten_kh, m.ma_hieux, m.ma_ct0,
           m.thuyet_minh, m.kieuin
      FROM kveth.dmmaubctc m
      LEFT JOIN expdv.fnhan_b0tc(pnguon, pma_dv2, pma_dv, pnam) e ON e.ma_ct = m.ma_ct
     WHERE m.ma_bc = pma_bc
$$;
COMMENT ON FUNCTION kveth.fnhan_dong_b0tc(text, text, text, integer, text) IS
    'Các dòng mẫu của báo cáo pma_bc với số liệu đơn vị pma_dv gửi trong bảng nhập expdv.pnguon: các dòng sẽ được lưu khi nhận';

CREATE OR REPLACE FUNCTION kveth.pnhan_b0tc(pma_dv2 text, pnam integer, pma_dv text, pma_bc text,
                                            pnguon text) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    lines integer;
    unknown_line text;
    repeated_line text;
BEGIN
    -- the template lines of report pma_bc with the amounts the unit sent in expdv.<pnguon>
    PERFORM kveth.pktra_dmdv(pma_dv2, pnam, pma_dv);
    PERFORM pg_advisory_xact_lock(hashtext('expdv|' || pma_dv2 || '|' || pma_dv));
    -- one read of the import: every line once per (line, customer)
    SELECT sum(e.n), min(e.ma_ct) FILTER (WHERE m.ma_ct IS NULL), min(e.ma_ct) FILTER (WHERE e.n > 1)
      INTO lines, unknown_line, repeated_line
      FROM (SELECT x.ma_ct, count(*) AS n FROM expdv.fnhan_b0tc(pnguon, pma_dv2, pma_dv, pnam) x
             GROUP BY x.ma_ct, x.ma_kh) e
      LEFT JOIN kveth.dmmaubctc m ON m.ma_bc = pma_bc AND m.ma_ct = e.ma_ct;
    IF coalesce(lines, 0) = 0 THEN
        RETURN 0;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM kveth.dmmaubctc m WHERE m.ma_bc = pma_bc) THEN
        RAISE EXCEPTION 'Chưa có mẫu báo cáo %', pma_bc USING ERRCODE = 'no_data_found';
    END IF;
    IF unknown_line IS NOT NULL THEN
        RAISE EXCEPTION 'Đơn vị %, báo cáo %: dòng % không có trong mẫu báo cáo', pma_dv, pma_bc, unknown_line
            USING ERRCODE = 'invalid_parameter_value';
    END IF;
    IF repeated_line IS NOT NULL THEN
        RAISE EXCEPTION 'Đơn vị %, báo cáo %: dòng % được gửi nhiều lần', pma_dv, pma_bc, repeated_line
            USING ERRCODE = 'invalid_parameter_value';
    END IF;
    -- the usual first receipt, nothing stored: the received lines go in as they are
    IF NOT EXISTS (SELECT FROM kveth.b0tc b
                    WHERE b.ma_dv2 = pma_dv2 AND b.nam = pnam AND b.ma_bc = pma_bc AND b.ma_dv = pma_dv
                      AND b.qui = 0) THEN
        INSERT INTO kveth.b0tc (ma_dv2, nam, qui, ma_dv, ma_bc, ma_ct, stt, ten_hieu, ma_hieu, chitiet, congthuc,
                                so_dau, so_cuoi, cot1, cot2, cot3, cot4, cot5, cot6, cot7, cot8, cot9, tong_cong,
                                du_dau, tk411, tk413, tk421, tk4311, tk4318, tk4681, tk4688, cot_tc, ma_kh,
                                ten_kh, ma_hieux, ma_ct0, thuyet_minh, kieuin)
        SELECT pma_dv2, pnam, 0, pma_dv, pma_bc, n.*
          FROM kveth.fnhan_dong_b0tc(pnguon, pma_dv2, pma_dv, pnam, pma_bc) n;
        GET DIAGNOSTICS lines = ROW_COUNT;
        RETURN lines;
    END IF;
    -- the stored lines are compared with the received ones, and only those that differ are deleted and
    -- inserted (identical lines are counted: a line stored twice loses its copy)
    WITH n AS (SELECT * FROM kveth.fnhan_dong_b0tc(pnguon, pma_dv2, pma_dv, pnam, pma_bc)),
    s AS (
        SELECT b.id, b.ma_ct, b.stt, b.ten_hieu, b.ma_hieu, b.chitiet, b.congthuc, b.so_dau, b.so_cuoi, b.cot1,
               b.cot2, b.cot3, b.cot4, b.cot5, b.cot6, b.cot7, b.cot8, b.cot9, b.tong_cong, b.du_dau, b.tk411,
               b.tk413, b.tk421, b.tk4311, b.tk4318, b.tk4681, b.tk4688, b.cot_tc, b.ma_kh, b.ten_kh, b.ma_hieux,
               b.ma_ct0, b.thuyet_minh, b.kieuin
          FROM kveth.b0tc b
         WHERE b.ma_dv2 = pma_dv2 AND b.nam = pnam AND b.ma_bc = pma_bc AND b.ma_dv = pma_dv AND b.qui = 0),
    d AS MATERIALIZED (
        SELECT array_agg(x.id) FILTER (WHERE x.id IS NOT NULL) AS stored,
               count(*) FILTER (WHERE x.id IS NULL)::integer AS wanted,
               x.ma_ct, x.stt, x.ten_hieu, x.ma_hieu, x.chitiet, x.congthuc, x.so_dau, x.so_cuoi, x.cot1,
               x.cot2, x.cot3, x.cot4, x.cot5, x.cot6, x.cot7, x.cot8, x.cot9, x.tong_cong, x.du_dau, x.tk411,
               x.tk413, x.tk421, x.tk4311, x.tk4318, x.tk4681, x.tk4688, x.cot_tc, x.ma_kh, x.ten_kh,
               x.ma_hieux, x.ma_ct0, x.thuyet_minh, x.kieuin
          FROM (TABLE s UNION ALL SELECT NULL, n.* FROM n) x
         GROUP BY x.ma_ct, x.stt, x.ten_hieu, x.ma_hieu, x.chitiet, x.congthuc, x.so_dau, x.so_cuoi, x.cot1,
                  x.cot2, x.cot3, x.cot4, x.cot5, x.cot6, x.cot7, x.cot8, x.cot9, x.tong_cong, x.du_dau, x.tk411,
                  x.tk413, x.tk421, x.tk4311, x.tk4318, x.tk4681, x.tk4688, x.cot_tc, x.ma_kh, x.ten_kh,
                  x.ma_hieux, x.ma_ct0, x.thuyet_minh, x.kieuin),
    gone AS (
        DELETE FROM kveth.b0tc b WHERE b.id = ANY (ARRAY(SELECT unnest(d.stored[d.wanted + 1:]) FROM d))),
    saved AS (
        INSERT INTO kveth.b0tc (ma_dv2, nam, qui, ma_dv, ma_bc, ma_ct, stt, ten_hieu, ma_hieu, chitiet, congthuc,
                                so_dau, so_cuoi, cot1, cot2, cot3, cot4, cot5, cot6, cot7, cot8, cot9, tong_cong,
                                du_dau, tk411, tk413, tk421, tk4311, tk4318, tk4681, tk4688, cot_tc, ma_kh,
                                ten_kh, ma_hieux, ma_ct0, thuyet_minh, kieuin)
        SELECT pma_dv2, pnam, 0, pma_dv, pma_bc, d.ma_ct, d.stt, d.ten_hieu, d.ma_hieu, d.chitiet, d.congthuc,
               d.so_dau, d.so_cuoi, d.cot1, d.cot2, d.cot3, d.cot4, d.cot5, d.cot6, d.cot7, d.cot8, d.cot9,
               d.tong_cong, d.du_dau, d.tk411, d.tk413, d.tk421, d.tk4311, d.tk4318, d.tk4681, d.tk4688,
               d.cot_tc, d.ma_kh, d.ten_kh, d.ma_hieux, d.ma_ct0, d.thuyet_minh, d.kieuin
          FROM d, generate_series(1, d.wanted - coalesce(cardinality(d.stored), 0)))
    SELECT sum(d.wanted) INTO lines FROM d;
    RETURN lines;
END
$$;
COMMENT ON FUNCTION kveth.pnhan_b0tc(text, integer, text, text, text) IS
    'Nhận báo cáo tài chính pma_bc của đơn vị cấp dưới từ bảng expdv.pnguon vào b0tc (cả năm): các dòng mẫu với số liệu đơn vị gửi; trả về số dòng đã ghi';

CREATE OR REPLACE FUNCTION kveth.pnhanb01tc(pma_dv2 text, pnam integer, pma_dv text) RETURNS integer
LANGUAGE sql AS $$ SELECT kveth.pnhan_b0tc(pma_dv2, pnam, pma_dv, 'B01TC', 'eb01tc') $$;
COMMENT ON FUNCTION kveth.pnhanb01tc(text, integer, text) IS 'Nhận B01/BCTC của đơn vị cấp dưới; trả về số dòng';

CREATE OR REPLACE FUNCTION kveth.pnhanb02tc(pma_dv2 text, pnam integer, pma_dv text) RETURNS integer
LANGUAGE sql AS $$ SELECT kveth.pnhan_b0tc(pma_dv2, pnam, pma_dv, 'B02TC', 'eb02tc') $$;
COMMENT ON FUNCTION kveth.pnhanb02tc(text, integer, text) IS 'Nhận B02/BCTC của đơn vị cấp dưới; trả về số dòng';

CREATE OR REPLACE FUNCTION kveth.pnhanb03tc(pma_dv2 text, pnam integer, pma_dv text) RETURNS integer
LANGUAGE sql AS $$ SELECT kveth.pnhan_b0tc(pma_dv2, pnam, pma_dv, 'B03TC', 'eb03atc') $$;
COMMENT ON FUNCTION kveth.pnhanb03tc(text, integer, text) IS 'Nhận B03a/BCTC của đơn vị cấp dưới; trả về số dòng';

CREATE OR REPLACE FUNCTION kveth.pnhanb03btc(pma_dv2 text, pnam integer, pma_dv text) RETURNS integer
LANGUAGE sql AS $$ SELECT kveth.pnhan_b0tc(pma_dv2, pnam, pma_dv, 'B03BTC', 'eb03btc') $$;
COMMENT ON FUNCTION kveth.pnhanb03btc(text, integer, text) IS 'Nhận B03b/BCTC của đơn vị cấp dưới; trả về số dòng';

CREATE OR REPLACE FUNCTION kveth.pnhanb04tc(pma_dv2 text, pnam integer, pma_dv text) RETURNS integer
LANGUAGE sql AS $$ SELECT kveth.pnhan_b0tc(pma_dv2, pnam, pma_dv, 'B04TC', 'eb04tc') $$;
COMMENT ON FUNCTION kveth.pnhanb04tc(text, integer, text) IS 'Nhận B04/BCTC của đơn vị cấp dưới; trả về số dòng';

CREATE OR REPLACE FUNCTION kveth.pnhanb04atc(pma_dv2 text, pnam integer, pma_dv text) RETURNS integer
LANGUAGE sql AS $$ SELECT kveth.pnhan_b0tc(pma_dv2, pnam, pma_dv, 'B04ATC', 'eb04atc') $$;
COMMENT ON FUNCTION kveth.pnhanb04atc(text, integer, text) IS 'Nhận B04a/BCTC của đơn vị cấp dưới; trả về số dòng';

CREATE OR REPLACE FUNCTION kveth.pnhanb05tc(pma_dv2 text, pnam integer, pma_dv text) RETURNS integer
LANGUAGE sql AS $$ SELECT kveth.pnhan_b0tc(pma_dv2, pnam, pma_dv, 'B05TC', 'eb05tc') $$;
COMMENT ON FUNCTION kveth.pnhanb05tc(text, integer, text) IS 'Nhận B05/BCTC của đơn vị cấp dưới; trả về số dòng';

CREATE OR REPLACE FUNCTION kveth.pnhancdtk(pma_dv2 text, pnam integer, pqui integer, pma_dv text)
RETURNS integer LANGUAGE plpgsql AS $$
DECLARE
    lines integer;
    fault text;
BEGIN
    -- the unit's trial balance by standard account; accounts mapped to one standard account are summed
    PERFORM kveth.ptao_tmp_tmpnhangop();
    PERFORM kveth.pktra_qui(pqui);
    PERFORM kveth.pktra_dmdv(pma_dv2, pnam, pma_dv);
    PERFORM pg_advisory_xact_lock(hashtext('expdv|' || pma_dv2 || '|' || pma_dv));
    SELECT count(*), min(coalesce(e.tk, e.tk_dv)) FILTER (WHERE t.ma_hieu IS NULL)
      INTO lines, fault
      FROM expdv.ecdtk e
      LEFT JOIN kveth.dmtk t ON t.ma_dv2 = pma_dv2 AND t.nam = pnam AND t.ma_hieu = coalesce(e.tk, e.tk_dv)
     WHERE e.ma_dv2 = pma_dv2 AND e.ma_dv = pma_dv AND e.nam = pnam;
    IF lines = 0 THEN
        RETURN 0;
    END IF;
    IF fault IS NOT NULL THEN
        RAISE EXCEPTION 'Đơn vị %, bảng cân đối tài khoản: tài khoản % chưa được chuyển sang tài khoản chuẩn',
            pma_dv, fault USING ERRCODE = 'invalid_parameter_value';
    END IF;
    -- one pass over the import: the sums, the accounts whose lowest and highest unit code differ, and the
    -- lines that are the unit's lowest (written with their mark, so cdtk's trigger finds little to mend); the
    -- stored lines are compared with the new ones, and only those that differ are deleted and inserted
    WITH g AS MATERIALIZED (
        SELECT coalesce(e.tk, e.tk_dv) AS tk, sum(e.du_no1) AS du_no1, sum(e.du_co1) AS du_co1,
               sum(e.ps_no) AS ps_no, sum(e.ps_co) AS ps_co, sum(e.lk_no) AS lk_no, sum(e.lk_co) AS lk_co,
               min(e.tk_dv) AS lo, max(e.tk_dv) AS hi,
               NOT coalesce(starts_with(lead(coalesce(e.tk, e.tk_dv) COLLATE "C") OVER w,
                                        coalesce(e.tk, e.tk_dv) COLLATE "C"), false) AS thap_nhat
          FROM expdv.ecdtk e
         WHERE e.ma_dv2 = pma_dv2 AND e.ma_dv = pma_dv AND e.nam = pnam
         GROUP BY coalesce(e.tk, e.tk_dv)
        WINDOW w AS (ORDER BY coalesce(e.tk, e.tk_dv) COLLATE "C")),
    n AS (SELECT g.tk, g.du_no1, g.du_co1, g.ps_no, g.ps_co, g.lk_no, g.lk_co FROM g),
    s AS (
        SELECT c.id, c.tk, c.du_no1, c.du_co1, c.ps_no, c.ps_co, c.lk_no, c.lk_co, c.du_no2, c.du_co2
          FROM kveth.cdtk c
         WHERE c.ma_dv2 = pma_dv2 AND c.nam = pnam AND c.qui = pqui AND c.ma_dv = pma_dv),
    -- per distinct line: the ids storing it and how many times the receipt wants it (the closing balances
    -- are the unit's own entry, which a receipt clears); the surplus ids are deleted by the primary key
    -- (joined, the planner may read the whole table for a few ids); with nothing stored, the usual first
    -- receipt, the new lines go in as they are, uncompared
    d AS MATERIALIZED (
        SELECT array_agg(x.id) FILTER (WHERE x.id IS NOT NULL) AS stored,
               count(*) FILTER (WHERE x.id IS NULL)::integer AS wanted,
               x.tk, x.du_no1, x.du_co1, x.ps_no, x.ps_co, x.lk_no, x.lk_co
          FROM (TABLE s UNION ALL SELECT NULL, n.*, NULL, NULL FROM n) x
         WHERE EXISTS (SELECT FROM s)
         GROUP BY x.tk, x.du_no1, x.du_co1, x.ps_no, x.ps_co, x.lk_no, x.lk_co, x.du_no2, x.du_co2
        UNION ALL
        SELECT NULL, 1, n.* FROM n WHERE NOT EXISTS (SELECT FROM s)),
    gone AS (
        DELETE FROM kveth.cdtk c WHERE c.id = ANY (ARRAY(SELECT unnest(d.stored[d.wanted + 1:]) FROM d))
        RETURNING 1),
    -- after the deletions (the sub-select runs first), so that a changed account does not meet its old line
    -- in the unique index
    saved AS (
        INSERT INTO kveth.cdtk (ma_dv2, nam, qui, ma_dv, tk, du_no1, du_co1, ps_no, ps_co, lk_no, lk_co,
                                thap_nhat)
        SELECT pma_dv2, pnam, pqui, pma_dv, d.tk, d.du_no1, d.du_co1, d.ps_no, d.ps_co, d.lk_no, d.lk_co,
               g.thap_nhat
          FROM d
          JOIN g ON g.tk = d.tk
         WHERE d.wanted > coalesce(cardinality(d.stored), 0) AND (SELECT count(*) FROM gone) >= 0),
    summed AS (
        INSERT INTO tmpnhangop (ma_bc, loai_ma, ma_chuan, ma_goc)
        SELECT 'CDTK', 'TK', g.tk, string_agg(DISTINCT e.tk_dv, ', ' ORDER BY e.tk_dv)
          FROM g
          JOIN expdv.ecdtk e ON e.ma_dv2 = pma_dv2 AND e.ma_dv = pma_dv AND e.nam = pnam AND coalesce(e.tk, e.tk_dv) = g.tk
         WHERE g.lo <> g.hi
         GROUP BY g.tk)
    SELECT count(*) INTO lines FROM g;
    RETURN lines;
END
$$;
COMMENT ON FUNCTION kveth.pnhancdtk(text, integer, integer, text) IS
    'Nhận bảng cân đối tài khoản của đơn vị cấp dưới theo tài khoản chuẩn (các tài khoản chuyển về một tài khoản được cộng lại và ghi vào bảng tạm tmpnhangop); trả về số dòng';

CREATE OR REPLACE FUNCTION kveth.pnhanb01qt(pma_dv2 text, pnam integer, pma_dv text) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    lines integer;
    fault text;
BEGIN
    -- the unit's B01/BCQT by template line and standard classification
    PERFORM kveth.ptao_tmp_tmpnhangop();
    PERFORM kveth.pktra_dmdv(pma_dv2, pnam, pma_dv);
    PERFORM pg_advisory_xact_lock(hashtext('expdv|' || pma_dv2 || '|' || pma_dv));
    IF NOT EXISTS (SELECT 1 FROM expdv.eb01qt e WHERE e.ma_dv2 = pma_dv2 AND e.ma_dv = pma_dv AND e.nam = pnam) THEN
        RETURN 0;
    END IF;
    SELECT min(e.ma_ct) INTO fault
      FROM expdv.eb01qt e
     WHERE e.ma_dv2 = pma_dv2 AND e.ma_dv = pma_dv AND e.nam = pnam
       AND EXISTS (SELECT 1 FROM kveth.dmmaubc_d d WHERE d.ma_bc = 'B01QT')
       AND NOT EXISTS (SELECT 1 FROM kveth.dmmaubc_d d WHERE d.ma_bc = 'B01QT' AND d.ma_ct = e.ma_ct);
    IF fault IS NOT NULL THEN
        RAISE EXCEPTION 'Đơn vị %, báo cáo B01/BCQT: dòng % không có trong mẫu báo cáo', pma_dv, fault
            USING ERRCODE = 'invalid_parameter_value';
    END IF;
    SELECT min(coalesce(e.loai_khoan, e.loai_khoan_dv)) INTO fault
      FROM expdv.eb01qt e
     WHERE e.ma_dv2 = pma_dv2 AND e.ma_dv = pma_dv AND e.nam = pnam AND btrim(coalesce(e.loai_khoan, e.loai_khoan_dv)) <> ''
       AND NOT EXISTS (SELECT 1 FROM kveth.dmlk l
                        WHERE l.ma_dv2 = pma_dv2 AND l.nam = pnam
                          AND l.ma_hieu = coalesce(e.loai_khoan, e.loai_khoan_dv));
    IF fault IS NOT NULL THEN
        RAISE EXCEPTION 'Đơn vị %, báo cáo B01/BCQT: loại khoản % chưa được chuyển sang loại khoản chuẩn',
            pma_dv, fault USING ERRCODE = 'invalid_parameter_value';
    END IF;
    -- the stored lines are compared with the new ones, and only those that differ are deleted and inserted;
    -- with nothing stored, the usual first receipt, the new lines go in as they are, uncompared
    WITH n AS (
        SELECT w.ma_ct, w.lk, left(w.lk, 3), substr(w.lk, 4, 3), sum(w.tien)
          FROM (SELECT e.ma_ct, nullif(btrim(coalesce(e.loai_khoan, e.loai_khoan_dv)), '') AS lk, e.tien
                  FROM expdv.eb01qt e WHERE e.ma_dv2 = pma_dv2 AND e.ma_dv = pma_dv AND e.nam = pnam) w
         GROUP BY w.ma_ct, w.lk),
    s AS (
        SELECT b.id, b.ma_ct, b.loai_khoan, b.loai, b.khoan, b.tien
          FROM kveth.b01qt b
         WHERE b.ma_dv2 = pma_dv2 AND b.nam = pnam AND b.qui = 0 AND b.ma_dv = pma_dv),
    d AS MATERIALIZED (
        SELECT array_agg(x.id) FILTER (WHERE x.id IS NOT NULL) AS stored,
               count(*) FILTER (WHERE x.id IS NULL)::integer AS wanted,
               x.ma_ct, x.loai_khoan, x.loai, x.khoan, x.tien
          FROM (TABLE s UNION ALL SELECT NULL, n.* FROM n) x
         WHERE EXISTS (SELECT FROM s)
         GROUP BY x.ma_ct, x.loai_khoan, x.loai, x.khoan, x.tien
        UNION ALL
        SELECT NULL, 1, n.* FROM n WHERE NOT EXISTS (SELECT FROM s)),
    gone AS (
        DELETE FROM kveth.b01qt b WHERE b.id = ANY (ARRAY(SELECT unnest(d.stored[d.wanted + 1:]) FROM d))
        RETURNING 1),
    -- after the deletions (the sub-select runs first): a changed line must not meet its old one in the
    -- unique index
    saved AS (
        INSERT INTO kveth.b01qt (ma_dv2, nam, qui, ma_dv, ma_ct, loai_khoan, loai, khoan, tien)
        SELECT pma_dv2, pnam, 0, pma_dv, d.ma_ct, d.loai_khoan, d.loai, d.khoan, d.tien
          FROM d
         WHERE d.wanted > coalesce(cardinality(d.stored), 0) AND (SELECT count(*) FROM gone) >= 0)
    SELECT sum(d.wanted) INTO lines FROM d;
    INSERT INTO tmpnhangop (ma_bc, loai_ma, ma_chuan, ma_goc)
    SELECT 'B01QT', 'LK', w.lk, string_agg(DISTINCT w.lk_dv, ', ' ORDER BY w.lk_dv)
      FROM (SELECT nullif(btrim(coalesce(e.loai_khoan, e.loai_khoan_dv)), '') AS lk,
                   nullif(btrim(e.loai_khoan_dv), '') AS lk_dv
              FROM expdv.eb01qt e WHERE e.ma_dv2 = pma_dv2 AND e.ma_dv = pma_dv AND e.nam = pnam) w
     WHERE w.lk IS NOT NULL
     GROUP BY w.lk
    HAVING count(DISTINCT w.lk_dv) > 1;
    RETURN lines;
END
$$;
COMMENT ON FUNCTION kveth.pnhanb01qt(text, integer, text) IS
    'Nhận B01/BCQT của đơn vị cấp dưới theo loại khoản chuẩn (cả năm; các loại khoản được cộng chung ghi vào bảng tạm tmpnhangop); trả về số dòng';

CREATE OR REPLACE FUNCTION kveth.pnhanf0101qt(pma_dv2 text, pnam integer, pma_dv text) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    lines integer;
    fault text;
BEGIN
    -- the unit's F01-01/BCQT by standard classification, item and sub-item; lines that meet are summed
    PERFORM kveth.ptao_tmp_tmpnhangop();
    PERFORM kveth.pktra_dmdv(pma_dv2, pnam, pma_dv);
    PERFORM pg_advisory_xact_lock(hashtext('expdv|' || pma_dv2 || '|' || pma_dv));
    IF NOT EXISTS (SELECT 1 FROM expdv.ef0101qt e WHERE e.ma_dv2 = pma_dv2 AND e.ma_dv = pma_dv AND e.nam = pnam) THEN
        RETURN 0;
    END IF;
    CREATE TEMP TABLE IF NOT EXISTS pg_temp.nhan_f0101 ON COMMIT DROP AS
        SELECT * FROM expdv.ef0101qt WITH NO DATA;
    TRUNCATE pg_temp.nhan_f0101;
    INSERT INTO pg_temp.nhan_f0101
    SELECT e.ma_dv, e.nam, e.loai_kp, e.loai_khoan_dv,
           nullif(btrim(coalesce(e.loai_khoan, e.loai_khoan_dv)), ''), e.muc_dv,
           nullif(btrim(coalesce(e.muc, e.muc_dv)), ''), e.tieu_muc_dv,
           nullif(btrim(coalesce(e.tieu_muc, e.tieu_muc_dv)), ''), e.tiet, e.ten_ct,
           e.tien1_ps, e.tien2_ps, e.tien3_ps, e.tien4_ps, e.tien5_ps, e.tien6_ps, e.tien7_ps, e.tien8_ps,
           e.tien9_ps, e.tien1_lk, e.tien2_lk, e.tien3_lk, e.tien4_lk, e.tien5_lk, e.tien6_lk, e.tien7_lk,
           e.tien8_lk, e.tien9_lk, e.tong_ps, e.tong_lk
      FROM expdv.ef0101qt e WHERE e.ma_dv2 = pma_dv2 AND e.ma_dv = pma_dv AND e.nam = pnam;
    SELECT min(w.loai_khoan) INTO fault FROM pg_temp.nhan_f0101 w
     WHERE w.loai_khoan IS NOT NULL
       AND NOT EXISTS (SELECT 1 FROM kveth.dmlk l
                        WHERE l.ma_dv2 = pma_dv2 AND l.nam = pnam AND l.ma_hieu = w.loai_khoan);
    IF fault IS NOT NULL THEN
        RAISE EXCEPTION 'Đơn vị %, báo cáo F01-01/BCQT: loại khoản % chưa được chuyển sang loại khoản chuẩn',
            pma_dv, fault USING ERRCODE = 'invalid_parameter_value';
    END IF;
    SELECT min(c.ma) INTO fault
      FROM (SELECT w.muc AS ma FROM pg_temp.nhan_f0101 w UNION SELECT w.tieu_muc FROM pg_temp.nhan_f0101 w) c
     WHERE c.ma IS NOT NULL
       AND NOT EXISTS (SELECT 1 FROM kveth.dmmucchi i
                        WHERE i.ma_dv2 = pma_dv2 AND i.nam = pnam AND i.ma_hieu = c.ma);
    IF fault IS NOT NULL THEN
        RAISE EXCEPTION 'Đơn vị %, báo cáo F01-01/BCQT: mục % chưa được chuyển sang mục chuẩn', pma_dv, fault
            USING ERRCODE = 'invalid_parameter_value';
    END IF;
    -- the stored lines are compared with the new ones, and only those that differ are deleted and inserted
    -- (the item code ma_muc is not received: a receipt clears it); with nothing stored, the usual first
    -- receipt, the new lines go in as they are, uncompared
    WITH n AS (
        SELECT w.loai_kp, left(w.loai_khoan, 3), w.loai_khoan, substr(w.loai_khoan, 4, 3), w.muc, w.tieu_muc,
               min(w.tiet), min(w.ten_ct), sum(w.tien1_ps), sum(w.tien2_ps), sum(w.tien3_ps), sum(w.tien4_ps),
               sum(w.tien5_ps), sum(w.tien6_ps), sum(w.tien7_ps), sum(w.tien8_ps), sum(w.tien9_ps),
               sum(w.tien1_lk), sum(w.tien2_lk), sum(w.tien3_lk), sum(w.tien4_lk), sum(w.tien5_lk),
               sum(w.tien6_lk), sum(w.tien7_lk), sum(w.tien8_lk), sum(w.tien9_lk), sum(w.tong_ps), sum(w.tong_lk)
          FROM pg_temp.nhan_f0101 w
         GROUP BY w.loai_kp, w.loai_khoan, w.muc, w.tieu_muc),
    s AS (
        SELECT f.id, f.loai_kp, f.loai, f.loai_khoan, f.khoan, f.muc, f.tieu_muc, f.tiet, f.ten_ct, f.tien1_ps,
               f.tien2_ps, f.tien3_ps, f.tien4_ps, f.tien5_ps, f.tien6_ps, f.tien7_ps, f.tien8_ps, f.tien9_ps,
               f.tien1_lk, f.tien2_lk, f.tien3_lk, f.tien4_lk, f.tien5_lk, f.tien6_lk, f.tien7_lk, f.tien8_lk,
               f.tien9_lk, f.tong_ps, f.tong_lk, f.ma_muc
          FROM kveth.f0101qt f
         WHERE f.ma_dv2 = pma_dv2 AND f.nam = pnam AND f.qui = 0 AND f.ma_dv = pma_dv),
    d AS MATERIALIZED (
        SELECT array_agg(x.id) FILTER (WHERE x.id IS NOT NULL) AS stored,
               count(*) FILTER (WHERE x.id IS NULL)::integer AS wanted,
               x.loai_kp, x.loai, x.loai_khoan, x.khoan, x.muc, x.tieu_muc, x.tiet, x.ten_ct, x.tien1_ps,
               x.tien2_ps, x.tien3_ps, x.tien4_ps, x.tien5_ps, x.tien6_ps, x.tien7_ps, x.tien8_ps, x.tien9_ps,
               x.tien1_lk, x.tien2_lk, x.tien3_lk, x.tien4_lk, x.tien5_lk, x.tien6_lk, x.tien7_lk, x.tien8_lk,
               x.tien9_lk, x.tong_ps, x.tong_lk
          FROM (TABLE s UNION ALL SELECT NULL, n.*, NULL FROM n) x
         WHERE EXISTS (SELECT FROM s)
         GROUP BY x.loai_kp, x.loai, x.loai_khoan, x.khoan, x.muc, x.tieu_muc, x.tiet, x.ten_ct, x.tien1_ps,
                  x.tien2_ps, x.tien3_ps, x.tien4_ps, x.tien5_ps, x.tien6_ps, x.tien7_ps, x.tien8_ps, x.tien9_ps,
                  x.tien1_lk, x.tien2_lk, x.tien3_lk, x.tien4_lk, x.tien5_lk, x.tien6_lk, x.tien7_lk, x.tien8_lk,
                  x.tien9_lk, x.tong_ps, x.tong_lk, x.ma_muc
        UNION ALL
        SELECT NULL, 1, n.* FROM n WHERE NOT EXISTS (SELECT FROM s)),
    gone AS (
        DELETE FROM kveth.f0101qt f WHERE f.id = ANY (ARRAY(SELECT unnest(d.stored[d.wanted + 1:]) FROM d))
        RETURNING 1),
    -- after the deletions (the sub-select runs first): a changed line must not meet its old one in the
    -- unique index
    saved AS (
        INSERT INTO kveth.f0101qt (ma_dv2, nam, qui, ma_dv, loai_kp, loai, loai_khoan, khoan, muc, tieu_muc, tiet,
                                   ten_ct, tien1_ps, tien2_ps, tien3_ps, tien4_ps, tien5_ps, tien6_ps, tien7_ps,
                                   tien8_ps, tien9_ps, tien1_lk, tien2_lk, tien3_lk, tien4_lk, tien5_lk, tien6_lk,
                                   tien7_lk, tien8_lk, tien9_lk, tong_ps, tong_lk)
        SELECT pma_dv2, pnam, 0, pma_dv, d.loai_kp, d.loai, d.loai_khoan, d.khoan, d.muc, d.tieu_muc, d.tiet,
               d.ten_ct, d.tien1_ps, d.tien2_ps, d.tien3_ps, d.tien4_ps, d.tien5_ps, d.tien6_ps, d.tien7_ps,
               d.tien8_ps, d.tien9_ps, d.tien1_lk, d.tien2_lk, d.tien3_lk, d.tien4_lk, d.tien5_lk, d.tien6_lk,
               d.tien7_lk, d.tien8_lk, d.tien9_lk, d.tong_ps, d.tong_lk
          FROM d
         WHERE d.wanted > coalesce(cardinality(d.stored), 0) AND (SELECT count(*) FROM gone) >= 0)
    SELECT sum(d.wanted) INTO lines FROM d;
    INSERT INTO tmpnhangop (ma_bc, loai_ma, ma_chuan, ma_goc)
    SELECT 'F0101QT', c.loai_ma, c.ma_chuan, string_agg(DISTINCT c.ma_goc, ', ' ORDER BY c.ma_goc)
      FROM (SELECT 'LK' AS loai_ma, w.loai_khoan AS ma_chuan, nullif(btrim(w.loai_khoan_dv), '') AS ma_goc
              FROM pg_temp.nhan_f0101 w
            UNION ALL
            SELECT 'MUC', w.muc, nullif(btrim(w.muc_dv), '') FROM pg_temp.nhan_f0101 w
            UNION ALL
            SELECT 'TIEUMUC', w.tieu_muc, nullif(btrim(w.tieu_muc_dv), '') FROM pg_temp.nhan_f0101 w) c
     WHERE c.ma_chuan IS NOT NULL
     GROUP BY c.loai_ma, c.ma_chuan
    HAVING count(DISTINCT c.ma_goc) > 1;
    RETURN lines;
END
$$;
COMMENT ON FUNCTION kveth.pnhanf0101qt(text, integer, text) IS
    'Nhận F01-01/BCQT của đơn vị cấp dưới theo loại khoản, mục, tiểu mục chuẩn (cả năm; các mã được cộng chung ghi vào bảng tạm tmpnhangop); trả về số dòng';
