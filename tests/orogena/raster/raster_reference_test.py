#!/usr/bin/python3
"""The GDAL raster reader held against an independent reading of the same files.

    raster_reference_test.py RASTER_DUMP CASE BIN_DIR

Each case writes its fixture with GDAL, reads an area through raster-dump (the reader alone),
and compares it with GDAL's own reading of every sample (osgeo.gdal) fed to a slow reference of
the grid's cell rule: counts exactly, means within 1e-9 relative. For a raster in another CRS
the reference transforms every centre exactly, and a cell may differ only where a centre lies
within a thousandth of a cell of a cell boundary. Every case also reads with one and with three
threads and wants the same bytes.
"""
import os
import struct
import subprocess
import sys
import tempfile

import numpy as np
from osgeo import gdal, osr

gdal.UseExceptions()
DUMP, CASE, BIN = sys.argv[1], sys.argv[2], sys.argv[3]
SHIFTS = (-360.0, 0.0, 360.0)


def dump(kind, data_set, bounds, cols, rows, threads=0, texture=0):
    args = [DUMP, kind, data_set] + [repr(b) for b in bounds] + [str(cols), str(rows), str(threads),
                                                                 str(texture)]
    run = subprocess.run(args, capture_output=True)
    if run.returncode != 0:
        sys.exit("raster-dump failed: %s" % run.stderr.decode())
    buf = run.stdout
    edges = struct.unpack_from("4d", buf, 0)
    c, r = struct.unpack_from("2i", buf, 32)
    counts = np.frombuffer(buf, "<i4", c * r, 40).reshape(c, r)
    sums = np.frombuffer(buf, "<f8", c * r, 40 + 4 * c * r).reshape(c, r)
    if texture:
        at = 40 + 12 * c * r
        tc = np.frombuffer(buf, "<i4", texture * texture, at).reshape(texture, texture)
        ts = np.frombuffer(buf, "<f8", texture * texture, at + 4 * texture * texture)
        return edges, (counts, tc), (sums, ts.reshape(texture, texture)), buf, run.stderr.decode()
    return edges, counts, sums, buf, run.stderr.decode()


# ---- The reference: every sample, GDAL's values, the cell rule written out --------------------

def wgs84():
    s = osr.SpatialReference()
    s.SetWellKnownGeogCS("WGS84")
    s.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)
    return s


def centres(ds):
    gt = ds.GetGeoTransform()
    w, h = ds.RasterXSize, ds.RasterYSize
    px = np.arange(w, dtype=np.float64)[None, :] + 0.5
    py = np.arange(h, dtype=np.float64)[:, None] + 0.5
    # The same expressions, in the same order, as a C reader would write them.
    x = gt[0] + px * gt[1] + py * gt[2]
    y = gt[3] + px * gt[4] + py * gt[5]
    srs = ds.GetSpatialRef()
    if srs is None or srs.IsSame(wgs84()):
        return x, y, False
    srs.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)
    ct = osr.CoordinateTransformation(srs, wgs84())
    pts = np.array(ct.TransformPoints(np.column_stack([x.ravel(), y.ravel()])))
    return pts[:, 0].reshape(x.shape), pts[:, 1].reshape(x.shape), True


def metres(band):
    a = band.ReadAsArray().astype(np.float64)
    valid = ~np.isnan(a)
    nd = band.GetNoDataValue()
    if nd is not None:
        if band.DataType == gdal.GDT_Float32:
            valid &= a.astype(np.float32) != np.float32(nd)
        else:
            valid &= a != nd
    scale = band.GetScale() or 1.0
    offset = band.GetOffset() or 0.0
    unit = {"ft": 0.3048, "foot": 0.3048, "feet": 0.3048}.get(band.GetUnitType(), 1.0)
    return (a * scale + offset) * unit, valid


def reference(paths, edges, cols, rows):
    west, east, north, south = edges
    counts = np.zeros((cols, rows), np.int64)
    sums = np.zeros((cols, rows), np.float64)
    unsure = np.zeros((cols, rows), bool)
    for path in paths:
        ds = gdal.Open(path)
        v, valid = metres(ds.GetRasterBand(1))
        lon, lat, projected = centres(ds)
        v, lon, lat = v[valid], lon[valid], lat[valid]
        t = (90.0 - lat - north) / (south - north) * (rows - 1) + 0.5
        in_rows = (t > -1.0) & (t < rows)
        for s in SHIFTS:
            l = lon if s == 0.0 else lon + s
            sc = (l - west) / (east - west) * (cols - 1) + 0.5
            ok = in_rows & (sc > -1.0) & (sc < cols)
            c = np.trunc(sc[ok]).astype(np.int64)
            r = rows - 1 - np.trunc(t[ok]).astype(np.int64)
            np.add.at(sums, (c, r), v[ok])
            np.add.at(counts, (c, r), 1)
            if projected:
                # A centre this near a boundary may fall on either side of it.
                near_c = np.abs(sc[ok] - np.round(sc[ok])) < 1e-3
                near_r = np.abs(t[ok] - np.round(t[ok])) < 1e-3
                for d in (-1, 0, 1):
                    unsure[np.clip(c[near_c] + d, 0, cols - 1), r[near_c]] = True
                    unsure[c[near_r], np.clip(r[near_r] + d, 0, rows - 1)] = True
    return counts, sums, unsure


def agree(what, counts, sums, ref_counts, ref_sums, unsure, min_cells):
    sure = ~unsure
    bad = sure & (counts != ref_counts)
    assert not bad.any(), "%s: counts differ in %d cells, first %s: %s vs %s" % (
        what, bad.sum(), np.argwhere(bad)[0], counts[bad][0], ref_counts[bad][0])
    have = sure & (ref_counts > 0)
    assert have.sum() >= min_cells, "%s: only %d cells hold data" % (what, have.sum())
    ours = sums[have] / counts[have]
    theirs = ref_sums[have] / ref_counts[have]
    rel = np.abs(ours - theirs) / np.maximum(np.abs(theirs), 1.0)
    assert rel.max() <= 1e-9, "%s: means differ by %g relative" % (what, rel.max())
    print("%s %s: %d cells agree (%d near a boundary left out), largest difference %.3g" % (
        CASE, what, have.sum(), unsure.sum(), rel.max()))


def compare(data_set, paths, bounds, cols, rows, min_cells, texture=0):
    edges, counts, sums, raw, _ = dump("raster", data_set, bounds, cols, rows, 1, texture)
    _, _, _, raw3, _ = dump("raster", data_set, bounds, cols, rows, 3, texture)
    assert raw == raw3, "one thread and three threads give different grids"
    if texture:
        (counts, tex_counts), (sums, tex_sums) = counts, sums
        agree("texture", tex_counts, tex_sums, *reference(paths, edges, texture, texture),
              min_cells // 4)
    agree("grid", counts, sums, *reference(paths, edges, cols, rows), min_cells)
    return edges, counts, sums


# ---- Fixtures -------------------------------------------------------------------------------

def write(path, array, gt, epsg=4326, dtype=gdal.GDT_Int16, options=(), nodata=None,
          scale=None, offset=None, unit=None, driver="GTiff"):
    h, w = array.shape
    ds = gdal.GetDriverByName(driver).Create(path, w, h, 1, dtype, list(options))
    ds.SetGeoTransform(gt)
    srs = osr.SpatialReference()
    srs.ImportFromEPSG(epsg)
    ds.SetProjection(srs.ExportToWkt())
    band = ds.GetRasterBand(1)
    if nodata is not None:
        band.SetNoDataValue(nodata)
    if scale is not None:
        band.SetScale(scale)
    if offset is not None:
        band.SetOffset(offset)
    if unit is not None:
        band.SetUnitType(unit)
    band.WriteArray(array)
    ds = None
    return path


def terrain(h, w, seed):
    """Asymmetric, rough, with values below zero: a flipped axis or a lost sign shows."""
    rng = np.random.default_rng(seed)
    y, x = np.mgrid[0:h, 0:w]
    return (x * 7 - y * 3 + 40 * np.sin(x / 9.0) * np.cos(y / 13.0) + rng.integers(-50, 50, (h, w)) - 300)


TILED = ("TILED=YES", "BLOCKXSIZE=64", "BLOCKYSIZE=64", "COMPRESS=DEFLATE")


def main():
    with tempfile.TemporaryDirectory(prefix="raster-ref-") as tmp:
        run_case(tmp)


def run_case(tmp):
    if CASE == "geographic":
        # 0.01 degree pixels, scale and offset on the band; the area's margin cuts blocks; the
        # overviews are never what is read.
        p = write(os.path.join(tmp, "geo.tif"), terrain(300, 400, 1).astype(np.int16),
                  (8.0, 0.01, 0.0, 47.0, 0.0, -0.01), options=TILED, scale=0.5, offset=-100.0)
        ds = gdal.Open(p, gdal.GA_Update)
        ds.BuildOverviews("AVERAGE", [2, 4])
        ds = None
        compare(tmp, [p], (8.6, 11.3, 44.7, 46.4), 61, 47, 2000, texture=33)
    elif CASE == "utm":
        p = write(os.path.join(tmp, "utm.tif"), terrain(300, 300, 2).astype(np.float32) * 1.25,
                  (400000.0, 100.0, 0.0, 5000000.0, 0.0, -100.0), epsg=32632,
                  dtype=gdal.GDT_Float32, options=TILED)
        compare(p, [p], (7.8, 8.1, 44.9, 45.1), 40, 30, 500)
    elif CASE == "blocks":
        # A small area of a large tiled raster whose far blocks are garbage: they are never
        # decoded (a decode would fail and be told), and the grid is the pristine file's.
        pristine = os.path.join(tmp, "pristine.tif")
        write(pristine, terrain(1280, 1280, 12).astype(np.int16),
              (0.0, 0.01, 0.0, 12.8, 0.0, -0.01), options=TILED)
        os.mkdir(os.path.join(tmp, "data"))
        damaged = os.path.join(tmp, "data", "big.tif")
        with open(pristine, "rb") as f:
            data = bytearray(f.read())
        src = gdal.Open(pristine)  # kept: a band outlives no dataset
        band = src.GetRasterBand(1)
        # The area: 5.0..5.6 E, 6.0..6.6 N, pixel columns 500..560, rows 620..680: blocks 7..8
        # and 9..10; everything two blocks away or more is overwritten.
        for by in range(20):
            for bx in range(20):
                if 5 <= bx <= 10 and 7 <= by <= 12:
                    continue
                at = int(band.GetMetadataItem("BLOCK_OFFSET_%d_%d" % (bx, by), "TIFF"))
                size = int(band.GetMetadataItem("BLOCK_SIZE_%d_%d" % (bx, by), "TIFF"))
                data[at:at + size] = b"\xff" * size
        with open(damaged, "wb") as f:
            f.write(data)
        compare(damaged, [pristine], (5.0, 5.6, 6.0, 6.6), 30, 30, 800)
        said = dump("raster", damaged, (5.0, 5.6, 6.0, 6.6), 30, 30)[4]
        assert "Can't Read" not in said, said
        # The whole raster does reach the garbage, and says so with the file's name.
        said = dump("raster", damaged, (0.5, 12.3, 0.5, 12.3), 30, 30)[4]
        assert "Can't Read" in said and "big.tif" in said, said
    elif CASE == "mixed":
        # Rasters in two CRSs in one folder, overlapping: both count where both lie.
        a = write(os.path.join(tmp, "geo.tif"), terrain(60, 80, 7).astype(np.int16),
                  (7.7, 0.005, 0.0, 45.2, 0.0, -0.005), options=TILED)
        b = write(os.path.join(tmp, "utm.tif"), terrain(300, 300, 8).astype(np.int16),
                  (400000.0, 100.0, 0.0, 5000000.0, 0.0, -100.0), epsg=32632, options=TILED)
        compare(tmp, [a, b], (7.8, 8.1, 44.9, 45.1), 40, 30, 300)
    elif CASE == "hgt":
        # An SRTM-style tile: 1201 x 1201 samples on whole degrees, NoData -32768.
        a = terrain(1201, 1201, 3).astype(np.int16)
        a[100:120, 200:260] = -32768
        src = write(os.path.join(tmp, "src.tif"), a,
                    (8.0 - 0.5 / 1200, 1.0 / 1200, 0.0, 46.0 + 0.5 / 1200, 0.0, -1.0 / 1200),
                    nodata=-32768)
        os.mkdir(os.path.join(tmp, "hgt"))
        p = os.path.join(tmp, "hgt", "N45E008.hgt")
        gdal.Translate(p, src, format="SRTMHGT")
        os.remove(src)
        compare(os.path.join(tmp, "hgt"), [p], (8.2, 8.9, 45.1, 45.7), 90, 70, 5000)
    elif CASE == "mosaic":
        # Four tiles meeting at 10 E 45 N, inside the area, and a .vrt over them in the same
        # folder: the tiles are read once, through the .vrt or alone, never twice.
        paths = []
        for i, (x0, y0) in enumerate(((9.0, 46.0), (10.0, 46.0), (9.0, 45.0), (10.0, 45.0))):
            paths.append(write(os.path.join(tmp, "t%d.tif" % i),
                               terrain(100, 100, 10 + i).astype(np.int16),
                               (x0, 0.01, 0.0, y0, 0.0, -0.01), options=TILED))
        vrt = os.path.join(tmp, "all.vrt")
        gdal.BuildVRT(vrt, paths)
        for data_set in (tmp, vrt):
            edges, counts, _ = compare(data_set, paths, (9.5, 10.5, 44.5, 45.5), 41, 41, 1600)
            assert (counts > 0).all(), "a cell across the seam got no data"
    elif CASE == "float32":
        a = terrain(200, 250, 4).astype(np.float32) * 0.37
        nd = np.float32(-3.4028234663852886e38)
        a[10:40, 30:90] = nd
        a[150:160, :] = np.nan
        p = write(os.path.join(tmp, "f32.tif"), a, (-20.0, 0.004, 0.0, 65.0, 0.0, -0.004),
                  dtype=gdal.GDT_Float32, nodata=float(nd), unit="ft")
        edges, counts, _ = compare(p, [p], (-19.9, -19.1, 64.3, 64.95), 50, 60, 1500)
    elif CASE == "across180":
        # Two rasters either side of 180 degrees, one of them written past 180 (to 182 E).
        a = write(os.path.join(tmp, "east.tif"), terrain(200, 400, 5).astype(np.int16),
                  (178.0, 0.01, 0.0, -16.0, 0.0, -0.01))
        b = write(os.path.join(tmp, "west.tif"), terrain(200, 200, 6).astype(np.int16),
                  (-178.0, 0.01, 0.0, -16.0, 0.0, -0.01))
        write(os.path.join(tmp, "far.tif"), terrain(50, 50, 9).astype(np.int16),
              (0.0, 0.01, 0.0, 1.0, 0.0, -0.01))
        edges, counts, _ = compare(tmp, [a, b], (177.5, 183.5, -17.5, -16.5), 70, 30, 1500)
        # The raster far from the area is not read at all.
        said = dump("raster", tmp, (177.5, 183.5, -17.5, -16.5), 70, 30)[4]
        assert "rasters 3, read 2" in said, said
    elif CASE == "gdalwarp":
        gdalwarp_case(tmp)
    elif CASE == "gtopo30":
        gtopo30_case(tmp)
    else:
        sys.exit("no case " + CASE)


def sample_tile(tmp):
    run = subprocess.run([os.path.join(BIN, "make-sample-data"), "--out", tmp, "--tiles",
                          "E100N40", "--no-gsi"], capture_output=True)
    assert run.returncode == 0, run.stderr.decode()
    return os.path.join(tmp, "gtopo30")


def gdalwarp_case(tmp):
    # Real terrain (the ETOPO5 relief of the sample tile), averaged by gdalwarp onto cells
    # centred where the grid's points lie.
    tiles = sample_tile(tmp)
    tile = os.path.join(tiles, "E100N40.DEM")
    cols = rows = 128
    edges, counts, sums, _, _ = dump("raster", tile, (101.0, 107.0, 28.0, 34.0), cols, rows)
    west, east, north, south = edges
    dx, dy = (east - west) / (cols - 1), (south - north) / (rows - 1)
    warped = os.path.join(tmp, "warp.tif")
    out = gdal.Warp(warped, tile, outputBounds=(west - dx / 2, 90 - south - dy / 2, east + dx / 2,
                                          90 - north + dy / 2),
              width=cols, height=rows, resampleAlg="average", outputType=gdal.GDT_Float64)
    w = out.GetRasterBand(1).ReadAsArray()
    theirs = w[::-1, :].T  # [col][row], row 0 south
    ours = sums / np.maximum(counts, 1)
    r = np.corrcoef(ours.ravel(), theirs.ravel())[0, 1]
    print("gdalwarp -r average: r = %.6f, mean |difference| %.2f m" % (
        r, np.abs(ours - theirs).mean()))
    assert (counts > 0).all()
    assert r >= 0.99


def gtopo30_case(tmp):
    # The same tile read as GTOPO30 (type 1) and through its .HDR as a raster (type 2). Type 1
    # spreads a tile's samples over its whole width (R / (R - 1)); type 2 puts each at its
    # pixel centre, so cells near a boundary take other samples. How close, measured:
    tiles = sample_tile(tmp)
    bounds = (101.0, 107.0, 28.0, 34.0)
    _, c1, s1, _, _ = dump("gtopo30", tiles + "/", bounds, 200, 200)
    _, c2, s2, _, _ = dump("raster", os.path.join(tiles, "E100N40.DEM"), bounds, 200, 200)
    m1, m2 = s1 / np.maximum(c1, 1), s2 / np.maximum(c2, 1)
    r = np.corrcoef(m1.ravel(), m2.ravel())[0, 1]
    d = np.abs(m1 - m2)
    print("type 1 vs type 2: r = %.6f, mean |difference| %.3f m, largest %.2f m, "
          "counts equal in %.1f%% of cells, total samples %d vs %d" % (
              r, d.mean(), d.max(), 100.0 * (c1 == c2).mean(), c1.sum(), c2.sum()))
    assert abs(int(c1.sum()) - int(c2.sum())) <= 0.02 * c1.sum()
    assert r >= 0.999


if __name__ == "__main__":
    main()
