-- The trial-balance reports count only a unit's lowest rows of a period (no other row of that unit and period
-- has an account that begins with theirs). The mark is stored so that they read those rows in one pass; a
-- trigger keeps it right after every statement that writes cdtk, whoever the writer.
ALTER TABLE kveth.cdtk ADD COLUMN thap_nhat boolean NOT NULL DEFAULT true;
COMMENT ON COLUMN kveth.cdtk.thap_nhat IS
    'Dòng thấp nhất của đơn vị trong kỳ: không dòng nào khác của đơn vị trong kỳ có tài khoản bắt đầu bằng tài khoản của dòng này (do trigger ghi)';

-- The marks of the given (unit, period) pairs made right: in byte order an account's sub-accounts follow it
-- directly, so a row is the lowest when the next row of its unit and period does not begin with its account.
-- Each pair's rows are read in the order of cdtk_tk_c (no sort); only the rows whose mark changes are written.
CREATE FUNCTION kveth.pdanh_dau_cdtk(pma_dv2 text[], pnam integer[], pqui smallint[], pma_dv text[])
RETURNS void LANGUAGE sql AS $$
    UPDATE kveth.cdtk c SET thap_nhat = m.thap_nhat
      FROM unnest(pma_dv2, pnam, pqui, pma_dv) AS k(ma_dv2, nam, qui, ma_dv)
     CROSS JOIN LATERAL (
           SELECT x.id, x.thap_nhat AS da_ghi,
                  NOT coalesce(starts_with(lead(x.tk COLLATE "C") OVER (ORDER BY x.tk COLLATE "C"),
                                           x.tk COLLATE "C"), false) AS thap_nhat
             FROM kveth.cdtk x
            WHERE x.ma_dv2 = k.ma_dv2 AND x.nam = k.nam AND x.qui = k.qui AND x.ma_dv = k.ma_dv) m
     WHERE c.id = m.id AND m.da_ghi <> m.thap_nhat
$$;
COMMENT ON FUNCTION kveth.pdanh_dau_cdtk(text[], integer[], smallint[], text[]) IS
    'Ghi lại dấu dòng thấp nhất (thap_nhat) của bảng cân đối tài khoản cho các cặp đơn vị và kỳ đã cho';

-- After each statement: the pairs whose rows it added, removed, moved or re-marked. An update that changes
-- only amounts touches no pair; the trigger's own update of the marks is left alone.
CREATE FUNCTION kveth.tcdtk_thap_nhat() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
    dv2 text[];
    nam integer[];
    qui smallint[];
    dv text[];
BEGIN
    IF TG_OP = 'UPDATE' AND pg_trigger_depth() > 1 THEN
        RETURN NULL;
    ELSIF TG_OP = 'INSERT' THEN
        SELECT array_agg(k.ma_dv2), array_agg(k.nam), array_agg(k.qui), array_agg(k.ma_dv)
          INTO dv2, nam, qui, dv
          FROM (SELECT DISTINCT n.ma_dv2, n.nam, n.qui, n.ma_dv FROM moi n) k;
    ELSIF TG_OP = 'DELETE' THEN
        SELECT array_agg(k.ma_dv2), array_agg(k.nam), array_agg(k.qui), array_agg(k.ma_dv)
          INTO dv2, nam, qui, dv
          FROM (SELECT DISTINCT o.ma_dv2, o.nam, o.qui, o.ma_dv FROM cu o) k;
    ELSE
        SELECT array_agg(k.ma_dv2), array_agg(k.nam), array_agg(k.qui), array_agg(k.ma_dv)
          INTO dv2, nam, qui, dv
          FROM (SELECT DISTINCT d.ma_dv2, d.nam, d.qui, d.ma_dv
                  FROM ((SELECT o.id, o.ma_dv2, o.nam, o.qui, o.ma_dv, o.tk, o.thap_nhat FROM cu o
                         EXCEPT ALL
                         SELECT n.id, n.ma_dv2, n.nam, n.qui, n.ma_dv, n.tk, n.thap_nhat FROM moi n)
                        UNION ALL
                        (SELECT n.id, n.ma_dv2, n.nam, n.qui, n.ma_dv, n.tk, n.thap_nhat FROM moi n
                         EXCEPT ALL
                         SELECT o.id, o.ma_dv2, o.nam, o.qui, o.ma_dv, o.tk, o.thap_nhat FROM cu o)) d) k;
    END IF;
    IF dv2 IS NULL THEN
        RETURN NULL;
    END IF;
    -- writers of one pair wait for each other, so that the later one's marking (a statement of its own, with
    -- a fresh snapshot) sees the rows the other committed; a statement of many pairs locks out the others
    IF cardinality(dv2) <= 100 THEN
        PERFORM pg_advisory_xact_lock(l.khoa)
           FROM (SELECT DISTINCT hashtextextended('cdtk|' || k.ma_dv2 || '|' || k.nam || '|' || k.qui || '|'
                                                  || k.ma_dv, 0) AS khoa
                   FROM unnest(dv2, nam, qui, dv) AS k(ma_dv2, nam, qui, ma_dv)
                  ORDER BY 1) l;
    ELSE
        LOCK TABLE kveth.cdtk IN SHARE ROW EXCLUSIVE MODE;
    END IF;
    PERFORM kveth.pdanh_dau_cdtk(dv2, nam, qui, dv);
    RETURN NULL;
END
$$;
COMMENT ON FUNCTION kveth.tcdtk_thap_nhat() IS
    'Trigger của cdtk: ghi lại dấu dòng thấp nhất cho các cặp đơn vị và kỳ mà câu lệnh đã ghi';

-- The rows already stored, before the triggers, so that filling the marks is one pass.
SELECT kveth.pdanh_dau_cdtk(array_agg(k.ma_dv2), array_agg(k.nam), array_agg(k.qui), array_agg(k.ma_dv))
  FROM (SELECT DISTINCT c.ma_dv2, c.nam, c.qui, c.ma_dv FROM kveth.cdtk c) k;

CREATE TRIGGER cdtk_thap_nhat_them AFTER INSERT ON kveth.cdtk REFERENCING NEW TABLE AS moi
    FOR EACH STATEMENT EXECUTE FUNCTION kveth.tcdtk_thap_nhat();
CREATE TRIGGER cdtk_thap_nhat_xoa AFTER DELETE ON kveth.cdtk REFERENCING OLD TABLE AS cu
    FOR EACH STATEMENT EXECUTE FUNCTION kveth.tcdtk_thap_nhat();
CREATE TRIGGER cdtk_thap_nhat_sua AFTER UPDATE ON kveth.cdtk REFERENCING OLD TABLE AS cu NEW TABLE AS moi
    FOR EACH STATEMENT EXECUTE FUNCTION kveth.tcdtk_thap_nhat();
