-- The three schemas of the program and what the application role may do in them.
-- Runs as zared4_owner, which owns every object; zared4_app gets data rights only.
CREATE SCHEMA IF NOT EXISTS kveth;
CREATE SCHEMA IF NOT EXISTS expdv;

REVOKE CREATE ON SCHEMA public FROM PUBLIC;
GRANT USAGE ON SCHEMA public, kveth, expdv TO zared4_app;

ALTER DEFAULT PRIVILEGES IN SCHEMA public, kveth, expdv
    GRANT SELECT, INSERT, UPDATE, DELETE ON TABLES TO zared4_app;
ALTER DEFAULT PRIVILEGES IN SCHEMA public, kveth, expdv
    GRANT USAGE, SELECT, UPDATE ON SEQUENCES TO zared4_app;
ALTER DEFAULT PRIVILEGES REVOKE EXECUTE ON FUNCTIONS FROM PUBLIC;
ALTER DEFAULT PRIVILEGES IN SCHEMA public, kveth, expdv
    GRANT EXECUTE ON FUNCTIONS TO zared4_app;

-- Ids of stored rows (the program asks nextval('g_id')).
CREATE SEQUENCE kveth.g_id AS bigint START 1;
