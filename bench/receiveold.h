#pragma once
// The receiving bodies that the line-by-line comparison replaced, as they stood (each receipt deleted the
// unit's stored report and inserted it whole): the receive bench receives with them in turn with the shipped
// ones and compares what both store. Never part of a program's database.
inline constexpr const char* kOldReceiveBodies = R"sql(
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
    SELECT count(*), min(e.ma_ct) FILTER (WHERE m.ma_ct IS NULL),
           (SELECT min(d.ma_ct)
              FROM (SELECT x.ma_ct FROM expdv.fnhan_b0tc(pnguon, pma_dv2, pma_dv, pnam) x
                     GROUP BY x.ma_ct, x.ma_kh HAVING count(*) > 1) d)
      INTO lines, unknown_line, repeated_line
      FROM expdv.fnhan_b0tc(pnguon, pma_dv2, pma_dv, pnam) e
      LEFT JOIN kveth.dmmaubctc m ON m.ma_bc = pma_bc AND m.ma_ct = e.ma_ct;
    IF lines = 0 THEN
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
    DELETE FROM kveth.b0tc b
     WHERE b.ma_dv2 = pma_dv2 AND b.nam = pnam AND b.ma_bc = pma_bc AND b.ma_dv = pma_dv AND b.qui = 0;
    INSERT INTO kveth.b0tc (ma_dv2, nam, qui, ma_dv, ma_bc, ma_ct, stt, ten_hieu, ma_hieu, chitiet, congthuc,
                            so_dau, so_cuoi, cot1, cot2, cot3, cot4, cot5, cot6, cot7, cot8, cot9, tong_cong,
                            du_dau, tk411, tk413, tk421, tk4311, tk4318, tk4681, tk4688, cot_tc, ma_kh, ten_kh,
                            ma_hieux, ma_ct0, thuyet_minh, kieuin)
    SELECT pma_dv2, pnam, 0, pma_dv, m.ma_bc, m.ma_ct, m.stt, m.ten_hieu, m.ma_hieu, m.chitiet, m.congthuc,
           e.so_dau, e.so_cuoi, e.cot1, e.cot2, e.cot3, e.cot4, e.cot5, e.cot6, e.cot7, e.cot8, e.cot9,
           e.tong_cong, e.du_dau, e.tk411, e.tk413, e.tk421, e.tk4311, e.tk4318, e.tk4681, e.tk4688,
           m.cot_tc, e.ma_kh, e.ten_kh, m.ma_hieux, m.ma_ct0, m.thuyet_minh, m.kieuin
      FROM kveth.dmmaubctc m
      LEFT JOIN expdv.fnhan_b0tc(pnguon, pma_dv2, pma_dv, pnam) e ON e.ma_ct = m.ma_ct
     WHERE m.ma_bc = pma_bc;
    GET DIAGNOSTICS lines = ROW_COUNT;
    RETURN lines;
END
$$;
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
    DELETE FROM kveth.cdtk c WHERE c.ma_dv2 = pma_dv2 AND c.nam = pnam AND c.qui = pqui AND c.ma_dv = pma_dv;
    -- one pass over the import: the sums, and the accounts whose lowest and highest unit code differ
    WITH g AS MATERIALIZED (
        SELECT coalesce(e.tk, e.tk_dv) AS tk, sum(e.du_no1) AS du_no1, sum(e.du_co1) AS du_co1,
               sum(e.ps_no) AS ps_no, sum(e.ps_co) AS ps_co, sum(e.lk_no) AS lk_no, sum(e.lk_co) AS lk_co,
               min(e.tk_dv) AS lo, max(e.tk_dv) AS hi
          FROM expdv.ecdtk e
         WHERE e.ma_dv2 = pma_dv2 AND e.ma_dv = pma_dv AND e.nam = pnam
         GROUP BY coalesce(e.tk, e.tk_dv)),
    saved AS (
        INSERT INTO kveth.cdtk (ma_dv2, nam, qui, ma_dv, tk, du_no1, du_co1, ps_no, ps_co, lk_no, lk_co)
        SELECT pma_dv2, pnam, pqui, pma_dv, g.tk, g.du_no1, g.du_co1, g.ps_no, g.ps_co, g.lk_no, g.lk_co FROM g),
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
)sql";
