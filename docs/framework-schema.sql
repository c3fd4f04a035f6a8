-- The framework database as Kartovia reads and writes it, on PostgreSQL with PostGIS.
-- Load it into an empty database (psql -v ON_ERROR_STOP=1 -d <database> -f framework-schema.sql).
-- docs/framework-database.md describes every table and column.

-- This file is UTF-8: the Korean table names arrive intact in a database of any server
-- encoding that can hold them (UTF8 or EUC_KR).
SET client_encoding = 'UTF8';

CREATE EXTENSION IF NOT EXISTS postgis;

-- Areas with holes. A database whose 면객체.boundary has this type is an "hpolygon store";
-- one whose boundary is a plain geometry(Polygon) is a polygon store, where areas keep
-- their outer ring only.
CREATE DOMAIN hpolygon AS geometry(Polygon);

-- The UGID counter: soid is the last UGID handed out. Exactly one row.
CREATE TABLE framework_info (
    soid integer NOT NULL DEFAULT 0
);
INSERT INTO framework_info (soid) VALUES (0);

-- The three geometry classes; one row per feature. UGIDs are unique across the three.
CREATE TABLE "점객체" (
    ugid integer PRIMARY KEY,
    ufid varchar(34) NOT NULL,
    class_name text NOT NULL,
    location geometry(Point) NOT NULL
);
CREATE TABLE "선객체" (
    ugid integer PRIMARY KEY,
    ufid varchar(34) NOT NULL,
    class_name text NOT NULL,
    path geometry(LineString) NOT NULL
);
CREATE TABLE "면객체" (
    ugid integer PRIMARY KEY,
    ufid varchar(34) NOT NULL,
    class_name text NOT NULL,
    boundary hpolygon NOT NULL
);
CREATE INDEX ON "점객체" (ufid);
CREATE INDEX ON "선객체" (ufid);
CREATE INDEX ON "면객체" (ufid);
CREATE INDEX ON "점객체" (class_name);
CREATE INDEX ON "선객체" (class_name);
CREATE INDEX ON "면객체" (class_name);
CREATE INDEX ON "점객체" USING gist (location);
CREATE INDEX ON "선객체" USING gist (path);
CREATE INDEX ON "면객체" USING gist (boundary);

-- The marks of the program's commits: every send that writes adds its random token in the
-- same transaction, so that a send whose answer was lost is known as stored exactly where
-- its token is. Every login adds and reads; none changes or removes a mark.
CREATE TABLE kartovia_commit_marks (
    token text PRIMARY KEY,
    made_at timestamptz NOT NULL DEFAULT now()
);
GRANT SELECT, INSERT ON kartovia_commit_marks TO PUBLIC;

-- Attribute classes. Every class inherits the four leading columns of framework_object
-- (readers skip them); a category class groups framework classes (its direct children
-- in table inheritance). Rows live in the framework classes, never in a category.
CREATE TABLE framework_object (
    setof_ugid integer,
    ufid varchar(34),
    created timestamptz DEFAULT now(),
    modified timestamptz
);

CREATE TABLE "교통" () INHERITS (framework_object);
CREATE TABLE "도로경계" (name text, kind text) INHERITS ("교통");
CREATE TABLE "도로중심선" (name text, kind text, num text) INHERITS ("교통");

CREATE TABLE "측량" () INHERITS (framework_object);
CREATE TABLE "기준점" (name text, coord text) INHERITS ("측량");

CREATE TABLE "지적" () INHERITS (framework_object);
CREATE TABLE "필지" (name text, jimok text, jibun text) INHERITS ("지적");

CREATE TABLE "건물" () INHERITS (framework_object);
CREATE TABLE "건물경계" (name text, val real) INHERITS ("건물");

-- Indexes are not inherited: every class gets its own on ufid (features are found, copied
-- and deleted by UFID) and on setof_ugid (the link to the geometry row). A class added
-- later needs the same two indexes.
CREATE INDEX ON framework_object (ufid);
CREATE INDEX ON framework_object (setof_ugid);
CREATE INDEX ON "교통" (ufid);
CREATE INDEX ON "교통" (setof_ugid);
CREATE INDEX ON "도로경계" (ufid);
CREATE INDEX ON "도로경계" (setof_ugid);
CREATE INDEX ON "도로중심선" (ufid);
CREATE INDEX ON "도로중심선" (setof_ugid);
CREATE INDEX ON "측량" (ufid);
CREATE INDEX ON "측량" (setof_ugid);
CREATE INDEX ON "기준점" (ufid);
CREATE INDEX ON "기준점" (setof_ugid);
CREATE INDEX ON "지적" (ufid);
CREATE INDEX ON "지적" (setof_ugid);
CREATE INDEX ON "필지" (ufid);
CREATE INDEX ON "필지" (setof_ugid);
CREATE INDEX ON "건물" (ufid);
CREATE INDEX ON "건물" (setof_ugid);
CREATE INDEX ON "건물경계" (ufid);
CREATE INDEX ON "건물경계" (setof_ugid);

-- Image classes: one row per image, the image itself a large object.
CREATE TABLE "위성및항공영상" (
    ufid varchar(34),
    class_name text,
    name text,
    setof_ugid integer,
    filename oid
);

-- Elevation files, stored as the images are.
CREATE TABLE "DEM" (
    ufid varchar(34),
    class_name text,
    name text,
    setof_ugid integer,
    filename oid
);
CREATE INDEX ON "위성및항공영상" (ufid);
CREATE INDEX ON "위성및항공영상" (setof_ugid);
CREATE INDEX ON "DEM" (ufid);
CREATE INDEX ON "DEM" (setof_ugid);
