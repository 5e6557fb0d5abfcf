#!/usr/bin/env python3
"""Writes the demo company's data scripts (company.sql, pos.sql, statistics.sql).

The scripts are kept in the repository; run this again after changing the chart or the
entries here. Output is deterministic (fixed seed), so a rerun changes nothing unless this
file changed.

    python3 db/demo/make_demo.py
"""

import datetime
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))
MARCA_RS = "\u00ffRS"   # record type of entries registered outside the sub-journals
LEVELS = [1, 1, 2, 2, 2, 3]   # DIGITOS_CAPITULO ... DIGITOS_SUBCUENTA

rnd = random.Random(20240131)


def q(v):
    """T-SQL literal."""
    if v is None:
        return "NULL"
    if isinstance(v, bool):
        return "1" if v else "0"
    if isinstance(v, (int,)):
        return str(v)
    if isinstance(v, float):
        return ("%.4f" % v).rstrip("0").rstrip(".")
    if isinstance(v, (datetime.date, datetime.datetime)):
        if not isinstance(v, datetime.datetime):
            v = datetime.datetime(v.year, v.month, v.day)
        return "'" + v.strftime("%Y-%m-%dT%H:%M:%S") + "'"
    return "'" + str(v).replace("'", "''") + "'"


def ins(table, row):
    cols = ",".join(row.keys())
    vals = ",".join(q(v) for v in row.values())
    return "INSERT INTO %s (%s) VALUES (%s)" % (table, cols, vals)


def ra(code, width=4):
    """Codes stored right-aligned, blank-padded on the left."""
    code = str(code).strip()
    return code.rjust(width) if code else code


# ---------------------------------------------------------------- chart of accounts

accounts = []          # dicts in code order of creation
by_code = {}


def acc(code, name, titulo, **kw):
    row = {
        "CODIGO": code, "DESCRIPCION": name, "TITULO": 1 if titulo else 0,
        "AJUSTE": 0, "INDICE": 0, "BLOQUEO": 0, "dv": 0, "BIENES": 0, "DADA_DE_BAJA": 0,
        "LIBRO_IVA_COMPRAS": 0, "LIBRO_IVA_VENTAS": 0, "PideVencimiento": 0,
        "MedioDePago": None, "NoPideDatosTarjeta": 0, "TipoVista": None, "UsaCCostos": 0,
        "CajayBanco": 0, "Moneda": ra("1") if not titulo else ra("0"),
    }
    row.update(kw)
    if titulo:
        row["TipoVista"] = None
    accounts.append(row)
    by_code[code] = row
    return code


def T(code, name, **kw):
    return acc(code, name, True, **kw)


def I(code, name, **kw):
    kw.setdefault("TipoVista", "")
    return acc(code, name, False, **kw)


# Level 1 and 2
T("1", "ACTIVO")
T("11", "ACTIVO CORRIENTE")
T("1101", "Caja y Bancos")
T("110101", "Caja")
I("11010101", "Caja Pesos", MedioDePago="EF", CajayBanco=1)
I("11010102", "Caja Dólares", MedioDePago="EF", CajayBanco=1, Moneda=ra("2"))
I("11010103", "Fondo Fijo", MedioDePago="EF", CajayBanco=1)
T("110102", "Bancos")
I("11010201", "Banco Nación Cta. Cte.", MedioDePago="DB", TipoVista="BC", CajayBanco=1)
I("11010202", "Banco Provincia Cta. Cte.", MedioDePago="DB", TipoVista="BC", CajayBanco=1)
I("11010203", "Banco Galicia Cta. Cte.", MedioDePago="DB", TipoVista="BC", CajayBanco=1)
I("11010204", "Banco Santander Caja de Ahorro U$S", MedioDePago="DB", TipoVista="BC",
  CajayBanco=1, Moneda=ra("2"))
I("11010205", "Banco Macro Cta. Cte.", MedioDePago="DB", TipoVista="BC", CajayBanco=1,
  BLOQUEO=1)
T("110103", "Valores a Depositar")
I("11010301", "Cheques de Terceros en Cartera", MedioDePago="CH", CajayBanco=1,
  PideVencimiento=1)
I("11010302", "Cheques Diferidos en Cartera", MedioDePago="CH", CajayBanco=1,
  PideVencimiento=1)
I("11010303", "Cupones de Tarjetas de Crédito", MedioDePago="TJ", CajayBanco=1)
T("1102", "Inversiones")
T("110201", "Inversiones Transitorias")
I("11020101", "Plazo Fijo Banco Nación")
I("11020102", "Fondos Comunes de Inversión")
I("11020103", "Títulos Públicos")
T("1103", "Créditos por Ventas")
T("110301", "Deudores por Ventas")
T("11030101", "Clientes")
I("11030102", "Deudores Morosos", TipoVista="")
I("11030103", "Deudores en Gestión Judicial")
T("110302", "Documentos a Cobrar")
I("11030201", "Documentos a Cobrar en Cartera", MedioDePago="DC", PideVencimiento=1)
I("11030202", "Documentos Descontados", MedioDePago="DC", PideVencimiento=1)
T("110303", "Previsiones")
I("11030301", "Previsión para Deudores Incobrables")
T("1104", "Otros Créditos")
T("110401", "Créditos Fiscales")
I("11040101", "IVA Crédito Fiscal")
I("11040102", "IVA Saldo a Favor Técnico")
I("11040103", "IVA Percepciones Sufridas", MedioDePago="RI")
I("11040104", "IVA Retenciones Sufridas", MedioDePago="RI")
I("11040105", "Ingresos Brutos Percepciones Sufridas", MedioDePago="RB")
I("11040106", "Ingresos Brutos Retenciones Sufridas", MedioDePago="RB")
I("11040107", "Impuesto a las Ganancias Anticipos")
I("11040108", "Impuesto a las Ganancias Retenciones Sufridas", MedioDePago="RG")
I("11040109", "Retenciones SUSS Sufridas", MedioDePago="RO")
I("11040110", "Impuesto a los Débitos y Créditos Bancarios")
T("110402", "Créditos Diversos")
I("11040201", "Anticipos al Personal")
I("11040202", "Préstamos al Personal")
I("11040203", "Depósitos en Garantía")
I("11040204", "Gastos Pagados por Adelantado")
I("11040205", "Anticipos a Proveedores")
T("1105", "Bienes de Cambio")
T("110501", "Mercaderías")
I("11050101", "Mercaderías de Reventa", AJUSTE=1, INDICE=1)
I("11050102", "Mercaderías en Tránsito")
I("11050103", "Materias Primas", AJUSTE=1, INDICE=1)
I("11050104", "Productos en Proceso")
I("11050105", "Productos Terminados", AJUSTE=1, INDICE=1)
T("12", "ACTIVO NO CORRIENTE")
T("1201", "Bienes de Uso")
T("120101", "Bienes de Uso - Valores de Origen")
T("120102", "Bienes de Uso - Amortizaciones Acumuladas")
uso = [("01", "Inmuebles"), ("02", "Terrenos"), ("03", "Rodados"), ("04", "Muebles y Útiles"),
       ("05", "Instalaciones"), ("06", "Equipos de Computación"), ("07", "Maquinarias")]
for n, name in uso:
    dep = "120102" + n if n != "02" else None
    I("120101" + n, name, BIENES=1, AJUSTE=1, INDICE=1, CODIGO_DEPREC_ACUMULADA=dep)
    if dep:
        I(dep, "Amort. Acum. " + name, AJUSTE=1, INDICE=1)
T("1202", "Activos Intangibles")
T("120201", "Intangibles")
I("12020101", "Marcas y Patentes", AJUSTE=1, INDICE=1)
I("12020102", "Software y Licencias")
I("12020103", "Gastos de Organización")
T("1203", "Inversiones Permanentes")
T("120301", "Participaciones en Sociedades")
I("12030101", "Acciones Sociedad Vinculada S.A.")

T("2", "PASIVO")
T("21", "PASIVO CORRIENTE")
T("2101", "Deudas Comerciales")
T("210101", "Proveedores")
T("21010101", "Proveedores Locales")
I("21010102", "Proveedores del Exterior", Moneda=ra("2"))
I("21010103", "Facturas a Recibir")
T("210102", "Documentos a Pagar")
I("21010201", "Documentos a Pagar", MedioDePago="DC", PideVencimiento=1)
I("21010202", "Cheques Diferidos Emitidos", MedioDePago="CH", PideVencimiento=1)
T("2102", "Deudas Bancarias y Financieras")
T("210201", "Préstamos")
I("21020101", "Préstamo Banco Nación")
I("21020102", "Adelantos en Cuenta Corriente")
I("21020103", "Tarjetas de Crédito a Pagar")
T("2103", "Remuneraciones y Cargas Sociales")
T("210301", "Sueldos a Pagar")
I("21030101", "Sueldos y Jornales a Pagar")
I("21030102", "SAC a Pagar")
I("21030103", "Vacaciones a Pagar")
T("210302", "Cargas Sociales a Pagar")
I("21030201", "SUSS a Pagar")
I("21030202", "Obra Social a Pagar")
I("21030203", "ART a Pagar")
I("21030204", "Sindicato a Pagar")
T("2104", "Cargas Fiscales")
T("210401", "Impuestos a Pagar")
I("21040101", "IVA Débito Fiscal")
I("21040102", "IVA a Pagar")
I("21040103", "IVA Percepciones a Depositar", MedioDePago="RI")
I("21040104", "IVA Retenciones a Depositar", MedioDePago="RI")
I("21040105", "Ingresos Brutos a Pagar")
I("21040106", "Ingresos Brutos Retenciones a Depositar", MedioDePago="RB")
I("21040107", "Impuesto a las Ganancias a Pagar")
I("21040108", "Ganancias Retenciones a Depositar", MedioDePago="RG")
I("21040109", "SUSS Retenciones a Depositar", MedioDePago="RO")
I("21040110", "Tasa de Seguridad e Higiene a Pagar")
T("2105", "Otras Deudas")
T("210501", "Deudas Diversas")
I("21050101", "Anticipos de Clientes")
I("21050102", "Honorarios a Pagar")
I("21050103", "Dividendos a Pagar")
I("21050104", "Acreedores Varios")
T("22", "PASIVO NO CORRIENTE")
T("2201", "Deudas Bancarias a Largo Plazo")
T("220101", "Préstamos a Largo Plazo")
I("22010101", "Préstamo Hipotecario Banco Provincia")
I("22010102", "Obligaciones Negociables")
T("2202", "Previsiones")
T("220201", "Previsiones para Contingencias")
I("22020101", "Previsión para Juicios Laborales")

T("3", "PATRIMONIO NETO")
T("31", "APORTES DE LOS PROPIETARIOS")
T("3101", "Capital")
T("310101", "Capital Social")
I("31010101", "Capital Suscripto", AJUSTE=1, INDICE=1)
I("31010102", "Ajuste de Capital")
I("31010103", "Aportes Irrevocables")
T("32", "RESULTADOS ACUMULADOS")
T("3201", "Reservas")
T("320101", "Ganancias Reservadas")
I("32010101", "Reserva Legal")
I("32010102", "Reserva Facultativa")
T("3202", "Resultados No Asignados")
T("320201", "Resultados de Ejercicios")
I("32020101", "Resultados No Asignados")
I("32020102", "Resultado del Ejercicio")

T("4", "RESULTADOS POSITIVOS")
T("41", "INGRESOS OPERATIVOS")
T("4101", "Ventas")
T("410101", "Ventas de Mercaderías")
I("41010101", "Ventas Mercado Interno")
I("41010102", "Ventas Mercado Externo")
I("41010103", "Ventas de Servicios")
T("410102", "Deducciones de Ventas")
I("41010201", "Devoluciones sobre Ventas")
I("41010202", "Bonificaciones sobre Ventas")
T("42", "OTROS INGRESOS")
T("4201", "Resultados Financieros Positivos")
T("420101", "Ingresos Financieros")
I("42010101", "Intereses Ganados")
I("42010102", "Diferencias de Cambio Positivas")
I("42010103", "Resultado por Exposición a la Inflación")
T("4202", "Otros Ingresos")
T("420201", "Ingresos Varios")
I("42020101", "Recupero de Gastos")
I("42020102", "Resultado Venta Bienes de Uso")
I("42020103", "Descuentos Obtenidos")

T("5", "RESULTADOS NEGATIVOS")
T("51", "COSTOS")
T("5101", "Costo de Ventas")
T("510101", "Costo de Mercaderías Vendidas")
I("51010101", "Costo de Mercaderías Vendidas", UsaCCostos=1)
I("51010102", "Costo de Servicios Prestados", UsaCCostos=1)
I("51010103", "Fletes sobre Compras")
T("52", "GASTOS")
T("5201", "Gastos de Comercialización")
T("520101", "Gastos de Venta")
gastos_com = ["Sueldos de Ventas", "Cargas Sociales de Ventas", "Comisiones sobre Ventas",
              "Publicidad y Propaganda", "Fletes y Acarreos", "Impuesto a los Ingresos Brutos",
              "Deudores Incobrables", "Viáticos y Movilidad"]
for i, n in enumerate(gastos_com, 1):
    I("520101%02d" % i, n, UsaCCostos=1)
T("5202", "Gastos de Administración")
T("520201", "Gastos Administrativos")
gastos_adm = ["Sueldos y Jornales", "Cargas Sociales", "Honorarios Profesionales",
              "Alquileres", "Energía Eléctrica", "Gas", "Teléfono e Internet",
              "Papelería y Útiles", "Seguros", "Mantenimiento y Reparaciones",
              "Amortizaciones Bienes de Uso", "Impuestos y Tasas", "Gastos Bancarios",
              "Impuesto a los Débitos y Créditos", "Limpieza", "Gastos de Representación"]
for i, n in enumerate(gastos_adm, 1):
    I("520201%02d" % i, n, UsaCCostos=1)
T("5203", "Gastos Financieros")
T("520301", "Resultados Financieros Negativos")
I("52030101", "Intereses Pagados")
I("52030102", "Diferencias de Cambio Negativas")
I("52030103", "Descuentos Otorgados")
I("52030104", "Comisiones Bancarias")
T("53", "IMPUESTO A LAS GANANCIAS")
T("5301", "Impuesto a las Ganancias")
T("530101", "Impuesto del Ejercicio")
I("53010101", "Impuesto a las Ganancias")
# A retired account: typing its code offers to reuse it.
I("53010102", "Impuesto a la Ganancia Mínima Presunta", DADA_DE_BAJA=1)

CLIENTES = [
    "Distribuidora del Sur S.A.", "Ferretería Industrial Rosario S.R.L.",
    "Supermercados La Estrella S.A.", "Agroinsumos Pergamino S.A.", "Gómez Hnos. S.H.",
    "Transportes Patagónicos S.A.", "Constructora Andina S.R.L.", "Farmacia Del Pueblo",
    "Librería San Martín", "Mayorista Cuyo S.A.", "Electricidad Córdoba S.R.L.",
    "Panificadora El Molino", "Textil Santa Fe S.A.", "Autopartes Avellaneda S.A.",
    "Metalúrgica Quilmes S.R.L.", "Vinos de Mendoza S.A.", "Lácteos La Pampa S.A.",
    "Comercial Tucumán S.R.L.", "Hotel Bariloche Centro", "Estancia Los Álamos S.A.",
    "Rodríguez, Juan Carlos", "Fernández, María Laura", "López y Asociados",
    "Clínica Belgrano S.A.", "Colegio Nuestra Señora", "Cooperativa Agrícola Limitada",
    "Martínez Materiales S.R.L.", "Pinturerías del Centro S.A.", "Óptica Palermo",
    "Distribuidora Norte Salta S.A.", "Frigorífico Las Heras S.A.", "Molinos Entre Ríos",
    "Informática Integral S.R.L.", "Plásticos Lanús S.A.", "Química del Litoral S.A.",
    "Sánchez, Roberto Oscar", "Díaz Servicios S.R.L.", "Mueblería El Roble",
    "Golosinas Mar del Plata", "Bodega San Juan S.A.", "Neumáticos Morón S.A.",
    "Gráfica Moderna S.R.L.", "Joyería Florida", "Veterinaria Los Pinos",
    "Consorcio Av. Corrientes 1234", "Municipalidad de San Isidro",
]
PROVEEDORES = [
    "Arcor S.A.I.C.", "Mastellone Hnos. S.A.", "Edesur S.A.", "Telecom Argentina S.A.",
    "Metrogas S.A.", "Aluar Aluminio Argentino S.A.I.C.", "Acindar S.A.",
    "Papelera del Plata S.A.", "Logística Integral Pilar S.A.", "Seguros La Segunda",
    "Estudio Contable Pérez & Asoc.", "Inmobiliaria Recoleta S.R.L.",
    "Importadora Oriente S.A.", "Cartonera Zárate S.A.", "Envases del Plata S.A.",
    "Combustibles YPF Estación Norte", "Correo Argentino S.A.", "Limpieza Total S.R.L.",
    "Sistemas Contables S.A.", "Imprenta Belgrano", "Transportes Rápido Sur S.A.",
    "Distribuidora Mayorista Once", "Vidriería Palermo", "Herramientas Vasalli S.A.",
    "Cables Argentinos S.A.", "Pinturas Alba S.A.", "Maderera Tigre S.R.L.",
    "Textiles Pampa S.A.", "Alimentos Don Pedro S.A.", "Electrónica Belgrano S.R.L.",
    "Seguridad Privada Centinela", "Catering Buen Sabor", "Fumigaciones del Oeste",
    "Computación Norte S.A.", "Mantenimiento Integral S.R.L.",
]
PROVINCIAS = ["   1", "   2", "   3", "   4", "   5", "   6", "   7"]
LOCALIDADES = [("Buenos Aires", "1000", "   1"), ("Rosario", "2000", "   3"),
               ("Córdoba", "5000", "   2"), ("Mendoza", "5500", "   4"),
               ("La Plata", "1900", "   5"), ("Mar del Plata", "7600", "   5"),
               ("Salta", "4400", "   6"), ("San Miguel de Tucumán", "4000", "   7")]
CALLES = ["Av. Rivadavia", "San Martín", "Belgrano", "Av. Corrientes", "Sarmiento",
          "Mitre", "Av. Santa Fe", "Moreno", "Urquiza", "Av. Colón", "9 de Julio", "Alsina"]


def cuit(prefix, n):
    base = "%s%08d" % (prefix, n)
    w = [5, 4, 3, 2, 7, 6, 5, 4, 3, 2]
    s = sum(int(d) * w[i] for i, d in enumerate(base))
    dv = 11 - s % 11
    dv = 0 if dv == 11 else (9 if dv == 10 else dv)
    return "%s-%08d-%d" % (prefix, n, dv)


adic = []


def add_adic(code, name, vista_cl, i):
    loc, cp, prov = LOCALIDADES[i % len(LOCALIDADES)]
    tipo_doc = "  80"
    nro = cuit("30" if "S." in name or "Hnos" in name else "20", 50000000 + i * 7919)
    row = {
        "CODIGO": code, "CONTACTO": ("Compras" if vista_cl else "Ventas") + " - " + name[:18],
        "CALLE": CALLES[i % len(CALLES)], "NUMERO": str(100 + i * 37 % 4800),
        "PISO": None, "DEPARTAMENTO": None, "CPOSTAL": cp, "LOCALIDAD": loc,
        "PROVINCIA": prov, "PAIS": "   1", "TELEFONO": "011-4%03d-%04d" % (i * 13 % 1000, i * 97 % 10000),
        "DOCUMENTO_TIPO": tipo_doc, "NUMERO_DOCUMENTO": nro,
        "IVA": ra("1") if i % 4 else ra("6"), "OBSERVACIONES": None, "FAX": None,
        "MAIL": "contacto%d@%s.com.ar" % (i, "cliente" if vista_cl else "proveedor"),
        "IDCOND_Cpra_Vta": ra(str(1 + i % 3)), "LIMITE_CREDITO": float(50000 * (1 + i % 8)) if vista_cl else None,
        "IDCATEGORIA": ra("A" if i % 3 else "B") if vista_cl else None,
        "IdMotivoVta": ra("1") if vista_cl else None, "IdMotivoCpra": None if vista_cl else ra("1"),
        "IdVendedor": ra(str(1 + i % 3)) if vista_cl else None, "IdLista": ra("1") if vista_cl else None,
        "CLASE": 1, "fechahora_grabacion": datetime.datetime(2023, 1, 2, 9, 0, 0),
        "fechahora_modificacion": None,
        "P_Rubro": "Comercio" if vista_cl else "Servicios",
    }
    adic.append(row)


clientes = []
for i, name in enumerate(CLIENTES, 1):
    code = "11030101%03d" % i
    I(code, name, TipoVista="CL", LIBRO_IVA_VENTAS=1, PideVencimiento=1, P_CodigoAFIP="%05d" % i)
    add_adic(code, name, True, i)
    clientes.append(code)
proveedores = []
for i, name in enumerate(PROVEEDORES, 1):
    code = "21010101%03d" % i
    I(code, name, TipoVista="PR", LIBRO_IVA_COMPRAS=1, PideVencimiento=1)
    add_adic(code, name, False, i)
    proveedores.append(code)
# A few check-book and card accounts at the sixth level under a title of the fifth.
T("11010304", "Tarjetas de Crédito")
for i, n in enumerate(["Visa", "Mastercard", "American Express", "Cabal", "Naranja"], 1):
    I("11010304%03d" % i, "Cupones " + n, MedioDePago="TJ", CajayBanco=1, NoPideDatosTarjeta=0)

# ------------------------------------------------------------------- settings

cfg = []


def C(clave, valor, aux=None, grupo="DATOS", politica=0):
    cfg.append({"CLAVE": clave, "VALOR": valor, "ValorAux": aux, "Grupo": grupo,
                "PoliticaNegocio": politica})


C("NOMBRE", "DEMO S.A.")
C("PERIODO", "2")
for k, w in zip(["DIGITOS_CAPITULO", "DIGITOS_SUBCAPITULO", "DIGITOS_RUBRO",
                 "DIGITOS_SUBRUBRO", "DIGITOS_CUENTA", "DIGITOS_SUBCUENTA"], LEVELS):
    C(k, str(w), grupo="PLANCUENTAS")
C("FECHAOPERDESDE", "01/01/2024")
C("FECHAOPERHASTA", "31/12/2024")
C("SS_CONFIDENCIALIDAD", "NO")
C("ESCRIBE_SOLO_MAYUSCULAS", "NO")
C("CONDIVA", "1")
C("UsaMultilesMonedas", "SI")
C("MonedaVentas", "1")
C("USA BIENES DE USO", "SI")
C("USADIGITOVERIFICADOR", "SI")
C("USACCOSTO", "SI")
C("USADATOSADIC", "SI")
C("CUENTASALFANUMERICAS", "NO")
C("Rubro_Imputable", "NO")
C("PlanCuentas_ClyPr", "SI")
C("TituloClientes", "11030101")
C("TituloProveedores", "21010101")
C("TituloBancos", "110102")
C("TituloBancosDiferido", "110103")
C("TITULOPERSONAL", "210301")
C("ClaseDePrecioDefault", "1")
C("ClaseDePrecioDefaultCompras", "1")
for i, n in enumerate(["IPC INDEC", "IPIM Nivel General", "CER", "UVA"], 1):
    C("Nombre_Indice%d" % i, n)
for i in range(1, 5):
    C("NOM_PCLASE%d" % i, ["Lista Mayorista", "Lista Minorista", "Lista Distribuidor",
                           "Lista Especial"][i - 1])
C("TopConsArt", "100")
C("MostrarStockenConsultas", "NO")
C("UsaConsultaLike", "SI")
C("DeshabilitaBusquedaCodigo", "NO")
C("DeshabilitaBusquedaCodigoArt", "NO")
C("CTA_RET_OTRA_11040109", "SU")
# Replication to the company-group database.
C("GRP_Deshabilitado", "0", grupo="GRUPOEMPRESA")
C("GRP_Server", "EMBEBIDO", grupo="GRUPOEMPRESA")
C("GRP_Base", "DEMO_GRUPO", grupo="GRUPOEMPRESA")
C("GRP_User", "demo", grupo="GRUPOEMPRESA")
C("GRP_Password", "", grupo="GRUPOEMPRESA")
C("GRP_Tipos", "111", grupo="GRUPOEMPRESA")
C("GRP_CHECKS", "111", grupo="GRUPOEMPRESA")
C("GRP_Tablas", "", aux="|PLANOR|PLANORADIC|PLANORCCOSTO|PLANORCCOSTO_UNEG|TA_MONEDAS|",
  grupo="GRUPOEMPRESA")

# ---------------------------------------------------------------- code tables

users = [
    {"NOMBRE": "ADMIN", "GRUPO": "ADMINISTRACION", "NOMBRECOMPLETO": "Administrador del Sistema", "Administrador": 1},
    {"NOMBRE": "demo", "GRUPO": "ADMINISTRACION", "NOMBRECOMPLETO": "Usuario de Demostración", "Administrador": 1},
    {"NOMBRE": "CONTADOR", "GRUPO": "CONTABLE", "NOMBRECOMPLETO": "Laura Giménez", "Administrador": 0},
    {"NOMBRE": "VENDEDOR", "GRUPO": "VENTAS", "NOMBRECOMPLETO": "Martín Acosta", "Administrador": 0},
    {"NOMBRE": "CAJERO", "GRUPO": "TESORERIA", "NOMBRECOMPLETO": "Sofía Benítez", "Administrador": 0},
]
menus = [
    {"Menu": "CONTABLE", "Clave": "CON01", "Proceso": "PLANOR.EXE", "Nombre": "Plan de Cuentas"},
    {"Menu": "CONTABLE", "Clave": "CON02", "Proceso": "PLANOR.EXE PLANORADIC", "Nombre": "Datos Adicionales de Cuentas"},
    {"Menu": "CONTABLE", "Clave": "CON03", "Proceso": "PLANOR.EXE TA_ASIGCCOSTO", "Nombre": "Centros de Costo por Cuenta"},
    {"Menu": "CONTABLE", "Clave": "CON04", "Proceso": "PLANOR.EXE MA_MANUALCUENTAS", "Nombre": "Manual de Cuentas"},
    {"Menu": "PRINCIPAL", "Clave": "MENU", "Proceso": "KX000PR.EXE", "Nombre": "Menu Principal"},
]
tareas = []
for u, ts in [("ADMIN", ["CON01", "CON02", "CON03", "CON04", "MENU"]),
              ("demo", ["CON01", "CON02", "CON03", "CON04", "MENU"]),
              ("CONTADOR", ["CON01", "CON02", "CON04", "MENU"]),
              ("VENDEDOR", ["MENU"]), ("CAJERO", ["MENU"])]:
    for t in ts:
        tareas.append({"USUARIO": u, "SISTEMA": "CONTABLE", "TAREA": t})

planor_usuarios = []
for g, caps in [("ADMINISTRACION", "12345"), ("CONTABLE", "12345"), ("VENTAS", "14"),
                ("TESORERIA", "12")]:
    for c in caps:
        planor_usuarios.append({"GRUPOUSER": g, "CUENTA": c})

monedas = [{"CODIGO": 1, "DESCRIPCION": "PESOS", "SIMBOLO": "$"},
           {"CODIGO": 2, "DESCRIPCION": "DOLAR", "SIMBOLO": "U$S"}]
ccostos = [("1", "Administración"), ("2", "Comercialización"), ("3", "Producción"),
           ("4", "Sucursal Rosario"), ("5", "Sucursal Córdoba")]
unegocio = [("1", "Casa Central"), ("2", "Sucursal Rosario"), ("3", "Sucursal Córdoba")]
simple = {
    "TA_CONDIVA": ("CODIGO", [("1", "IVA Responsable Inscripto"), ("4", "IVA Sujeto Exento"),
                               ("5", "Consumidor Final"), ("6", "Responsable Monotributo")]),
    "TA_ESTADOS": ("CODIGO", [("1", "Ciudad Autónoma de Buenos Aires"), ("2", "Córdoba"),
                               ("3", "Santa Fe"), ("4", "Mendoza"), ("5", "Buenos Aires"),
                               ("6", "Salta"), ("7", "Tucumán")]),
    "TA_PAISES": ("CODIGO", [("1", "Argentina"), ("2", "Uruguay"), ("3", "Chile"),
                              ("4", "Brasil"), ("5", "Paraguay")]),
    "TA_TIPODOCUMENTO": ("CODIGO", [("80", "CUIT"), ("86", "CUIL"), ("96", "DNI"),
                                     ("94", "Pasaporte")]),
    "V_TA_CPRA_VTA": ("IDCOND_CPRA_VTA", [("1", "Contado"), ("2", "Cuenta Corriente 30 días"),
                                          ("3", "Cuenta Corriente 60 días")]),
    "V_TA_CATEGORIA": ("IDCATEGORIA", [("A", "Cliente Preferencial"), ("B", "Cliente General")]),
    "V_TA_MOTIVOVTA": ("IDMotivoVta", [("1", "Venta Habitual"), ("2", "Venta Mayorista")]),
    "V_TA_MOTIVOCPRA": ("IDMotivoCpra", [("1", "Compra de Mercaderías"), ("2", "Compra de Servicios")]),
    "V_TA_CAJAS": ("IDCajas", [("1", "CAJA 1"), ("2", "CAJA 2")]),
    "V_TA_DEPOSITO": ("IDDeposito", [("1", "Depósito Central"), ("2", "Depósito Rosario")]),
    "V_TA_FAMILIAS": ("IdFamilia", [("1", "Almacén"), ("2", "Ferretería"), ("3", "Electricidad")]),
    "V_TA_BANCOS": ("IDBanco", [("11", "Banco de la Nación Argentina"),
                                ("14", "Banco de la Provincia de Buenos Aires"),
                                ("7", "Banco de Galicia"), ("72", "Banco Santander"),
                                ("285", "Banco Macro")]),
}
vendedores = [("1", "Carlos Ibáñez"), ("2", "Ana Morales"), ("3", "Diego Ferreyra")]


def letras_cols(letras, ultimo=0):
    row = {}
    for L in letras:
        row[L + "_SUC_DEFAULT"] = 1
        row[L + "_ULTIMO_NRO"] = ultimo
        row[L + "_NRO_DESDE"] = 1
        row[L + "_NRO_HASTA"] = 99999999
    return row


comprobantes = [
    ("FA", "Ventas", "Factura", "ABE", "FALSO"),
    ("NC", "Ventas", "Nota de Crédito", "ABE", "FALSO"),
    ("ND", "Ventas", "Nota de Débito", "AB", "FALSO"),
    ("RC", "Ventas", "Recibo", "X", "FALSO"),
    ("FC", "Compras", "Factura de Compra", "ABCM", "VERDADERO"),
    ("OP", "Compras", "Orden de Pago", "X", "FALSO"),
    ("AS", "Contable", "Asiento Manual", "X", "FALSO"),
    ("SI", "Stock", "Saldo Inicial de Stock", "X", "FALSO"),
]

# --------------------------------------------------------------- journal entries

lines = []           # MV_ASIENTOS rows
lines_cc = []        # MV_ASIENTOSCCOSTO rows
numbers = {}         # (periodo, mes, tipo_reg) -> last entry number
cpte_counter = {}


def next_cpte(tc, letra):
    k = (tc, letra)
    cpte_counter[k] = cpte_counter.get(k, 0) + 1
    return cpte_counter[k]


def entry(periodo, fecha, tipo_reg, parts, tc="  AS", letra="X", cab=None, detalle="",
          apertura=False, cabimporte=None):
    key = (periodo, fecha.month, tipo_reg)
    numbers[key] = numbers.get(key, 0) + 1
    nro = numbers[key]
    n = next_cpte(tc, letra)
    deb = round(sum(a for c, s, a in parts if s == "D"), 2)
    hab = round(sum(a for c, s, a in parts if s == "H"), 2)
    assert abs(deb - hab) < 0.005, (parts, deb, hab)
    for seq, (cuenta, lado, imp) in enumerate(parts, 1):
        row = {
            "PERIODO": str(periodo), "MES_OPERATIVO": fecha.month, "[NUMERO ASIENTO]": nro,
            "TIPO_REG": tipo_reg, "CUENTA": cuenta, "SECUENCIA": seq, "FECHA": fecha,
            "[DEBE-HABER]": lado, "IMPORTE": round(imp, 2), "CABCUENTA": cab or cuenta,
            "CABIMPORTE": round(cabimporte if cabimporte is not None else deb, 2),
            "DETALLE": detalle, "TC": tc, "SUCURSAL": "0001", "NUMERO": "%08d" % n,
            "LETRA": letra, "ESRESUMEN": 0, "EsAjuste": 0, "ES_SALDO_APERTURA": 1 if apertura else 0,
            "ID_Cotiz": None,
            "vencimiento": (fecha + datetime.timedelta(days=30)) if cuenta in clientes + proveedores else None,
        }
        lines.append(row)
        if by_code[cuenta]["UsaCCostos"]:
            first = round(imp * 0.6, 2)
            for cc, part in (("1", first), ("2", round(imp - first, 2))):
                lines_cc.append({
                    "PERIODO": str(periodo), "MES_OPERATIVO": fecha.month,
                    "[NUMERO ASIENTO]": nro, "CUENTA": cuenta, "SECUENCIA": seq,
                    "CCOSTO": ra(cc), "TIPO_REG": tipo_reg, "FECHA": fecha,
                    "[DEBE-HABER]": lado, "IMPORTE": part})


VT, CP, CJ = ra("VT"), ra("CP"), ra("CJ")

# Fiscal year 1 (2023, closed): opening and closing of a short year.
d = datetime.datetime(2023, 1, 2)
entry(1, d, MARCA_RS, [("11010101", "D", 150000.0), ("11010201", "D", 2350000.0),
                       ("11050101", "D", 1800000.0), ("12010103", "D", 4200000.0),
                       ("31010101", "H", 6000000.0), ("32020101", "H", 2500000.0)],
      detalle="Asiento de apertura", apertura=True)
for m in range(1, 13):
    d = datetime.datetime(2023, m, 15)
    neto = 400000.0 + m * 25000
    c = clientes[m % len(clientes)]
    entry(1, d, VT, [(c, "D", neto * 1.21), ("41010101", "H", neto), ("21040101", "H", neto * 0.21)],
          tc=ra("FA"), letra="A", cab=c, detalle="Venta según factura")
    entry(1, d, MARCA_RS, [("52020101", "D", 180000.0 + m * 5000), ("21030101", "H", 180000.0 + m * 5000)],
          detalle="Devengamiento de sueldos %02d/2023" % m)

# Fiscal year 2 (2024, open): a year of sales, purchases, receipts and payments.
d = datetime.datetime(2024, 1, 2)
entry(2, d, MARCA_RS, [("11010101", "D", 250000.0), ("11010201", "D", 3100000.0),
                       ("11010202", "D", 850000.0), ("11050101", "D", 2600000.0),
                       ("12010103", "D", 4200000.0), ("12010106", "D", 950000.0),
                       ("21040101", "H", 400000.0), ("31010101", "H", 6000000.0),
                       ("32020101", "H", 5550000.0)],
      detalle="Asiento de apertura ejercicio 2024", apertura=True)
for m in range(1, 13):
    for k in range(4):
        d = datetime.datetime(2024, m, 3 + k * 7)
        c = clientes[(m * 4 + k) % len(clientes)]
        neto = round(rnd.uniform(80000, 900000), 2)
        iva = round(neto * 0.21, 2)
        entry(2, d, VT, [(c, "D", neto + iva), ("41010101", "H", neto), ("21040101", "H", iva)],
              tc=ra("FA"), letra="A" if k % 2 == 0 else "B", cab=c,
              detalle="Venta de mercaderías")
        costo = round(neto * 0.55, 2)
        entry(2, d, MARCA_RS, [("51010101", "D", costo), ("11050101", "H", costo)],
              detalle="Costo de la venta")
    for k in range(3):
        d = datetime.datetime(2024, m, 5 + k * 8)
        p = proveedores[(m * 3 + k) % len(proveedores)]
        neto = round(rnd.uniform(50000, 600000), 2)
        iva = round(neto * 0.21, 2)
        gasto = ["11050101", "52020105", "52020107"][k]
        entry(2, d, CP, [(gasto, "D", neto), ("11040101", "D", iva), (p, "H", neto + iva)],
              tc=ra("FC"), letra="A", cab=p, detalle="Compra según factura")
    d = datetime.datetime(2024, m, 20)
    c = clientes[(m * 4) % len(clientes)]
    cobro = round(rnd.uniform(100000, 500000), 2)
    entry(2, d, CJ, [("11010101", "D", cobro), (c, "H", cobro)], tc=ra("RC"), cab=c,
          detalle="Cobranza")
    p = proveedores[(m * 3) % len(proveedores)]
    pago = round(rnd.uniform(60000, 400000), 2)
    entry(2, d, CJ, [(p, "D", pago), ("11010201", "H", pago)], tc=ra("OP"), cab=p,
          detalle="Pago a proveedor")
    d = datetime.datetime(2024, m, 28)
    sueldos = 950000.0 + m * 35000
    cargas = round(sueldos * 0.24, 2)
    entry(2, d, MARCA_RS, [("52020101", "D", sueldos), ("52020102", "D", cargas),
                           ("21030101", "H", sueldos), ("21030201", "H", cargas)],
          detalle="Sueldos y cargas sociales %02d/2024" % m)
    alquiler = 320000.0
    entry(2, d, "", [("52020104", "D", alquiler), ("11010201", "H", alquiler)],
          detalle="Alquiler del local %02d/2024" % m)

# Daily totals for the synonym tables.
diario = {}
for r in lines:
    k = (r["CUENTA"], r["FECHA"])
    dd = diario.setdefault(k, [0.0, 0.0])
    dd[0 if r["[DEBE-HABER]"] == "D" else 1] += r["IMPORTE"]
diario_cc = {}
for r in lines_cc:
    k = (r["CUENTA"], r["CCOSTO"], r["FECHA"])
    dd = diario_cc.setdefault(k, [0.0, 0.0])
    dd[0 if r["[DEBE-HABER]"] == "D" else 1] += r["IMPORTE"]

# --------------------------------------------------------------- write scripts

HEADER = """-- Demo company "DEMO": generated by make_demo.py (edit that, not this file).
-- SQL Server dialect, statements separated by GO. Dates in the stored form
-- 'YYYY-MM-DDTHH:MM:SS'; codes right-aligned to their width where the programs store them so.
"""


def write(path, header, stmts):
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(header)
        for s in stmts:
            f.write("\n" + s + "\nGO\n")


def company_stmts():
    s = []
    s += [ins("TA_CONFIGURACION", r) for r in cfg]
    s += [ins("TA_USUARIOS", r) for r in users]
    s += [ins("TA_MENU", r) for r in menus]
    s += [ins("TA_TAREAS", r) for r in tareas]
    s += [ins("TA_MONEDAS", r) for r in monedas]
    for tabla, (key, rows) in simple.items():
        s += [ins(tabla, {key: ra(k), "DESCRIPCION": v}) for k, v in rows]
    s += [ins("V_TA_VENDEDORES", {"idvendedor": ra(k), "NOMBRE": v}) for k, v in vendedores]
    s += [ins("V_MA_PRECIOSCAB", {"IDLISTA": ra("1"), "TIPOLISTA": "V", "DESCRIPCION": "Lista General de Ventas"})]
    s += [ins("TA_CCOSTO", {"CODIGO": ra(k), "DESCRIPCION": v, "Titulo": 0}) for k, v in ccostos]
    s += [ins("TA_CCOSTO", {"CODIGO": ra("90"), "DESCRIPCION": "Estructura General", "Titulo": 1})]
    s += [ins("V_TA_UNIDADNEGOCIO", {"CODIGO": ra(k), "DESCRIPCION": v}) for k, v in unegocio]
    for r in accounts:
        s.append(ins("PLANOR", r))
    s += [ins("PLANORADIC", r) for r in adic]
    s += [ins("PLANOR_USUARIOS", r) for r in planor_usuarios]
    # Cost-centre split of the expense accounts: 60 % administration, 40 % sales.
    for r in accounts:
        if r["UsaCCostos"]:
            s.append(ins("PLANORCCOSTO", {"CODIGO": r["CODIGO"], "CCOSTO": ra("1"), "PORCENTAJE": 60.0,
                                          "PideConfirmacion": 0, "VariablePorUD": 0}))
            s.append(ins("PLANORCCOSTO", {"CODIGO": r["CODIGO"], "CCOSTO": ra("2"), "PORCENTAJE": 40.0,
                                          "PideConfirmacion": 0, "VariablePorUD": 0}))
    for u in ("1", "2"):
        s.append(ins("PLANORCCOSTO_UNEG", {"CODIGO": "52010101", "UNEGOCIO": ra(u), "CCOSTO": ra("2"), "PORCENTAJE": 100.0}))
    # Fiscal years.
    s.append(ins("MV_EJERCICIOS", {"PERIODO": 1, "Descripcion": "Ejercicio 2023",
                                   "[Fecha Desde]": datetime.date(2023, 1, 1),
                                   "[fecha hasta]": datetime.date(2023, 12, 31),
                                   "Cerrado": 1, "Cancelacion": 1, "Cierre": 1}))
    s.append(ins("MV_EJERCICIOS", {"PERIODO": 2, "Descripcion": "Ejercicio 2024",
                                   "[Fecha Desde]": datetime.date(2024, 1, 1),
                                   "[fecha hasta]": datetime.date(2024, 12, 31),
                                   "Cerrado": 0, "Cancelacion": 0, "Cierre": 0}))
    # Voucher types.
    for code, sistema, desc, letras, modif in comprobantes:
        row = {"CODIGO": ra(code), "SISTEMA": sistema, "DESCRIPCION": desc, "Letras": letras,
               "ModificaNumeracion": modif, "PideVencimiento": 1 if code in ("FA", "FC") else 0}
        row.update(letras_cols(letras, 0 if code == "FC" else cpte_counter.get((ra(code), letras[0]), 0)))
        if code == "FC":   # incoming vouchers carry no numbering of their own
            for L in letras:
                for suf in ("_ULTIMO_NRO", "_NRO_DESDE", "_NRO_HASTA"):
                    row[L + suf] = 0
        s.append(ins("TA_COMPROBANTES", row))
    for code, sistema, desc, letras, modif in comprobantes:
        if sistema not in ("Ventas", "Stock"):
            continue
        for u in ("1", "2"):
            row = {"CODIGO": ra(code), "TALONARIO": int(u), "UNEGOCIO": ra(u),
                   "DESCRIPCION": desc, "SISTEMA": sistema, "Letras": letras,
                   "ModificaNumeracion": modif, "PideVencimiento": 0, "Externo": 0}
            row.update(letras_cols(letras, 0))
            for L in letras:
                row[L + "_SUC_DEFAULT"] = int(u)
            s.append(ins("V_TA_CPTE", row))
            if code == "SI":
                break
    s.append(ins("TA_CUENTAS_COMPROBANTES", {"CODIGO": ra("FA"), "SECUENCIA": 1, "CUENTA": "",
                                              "[CUENTA-DESDE]": "11030101001", "[CUENTA-HASTA]": "11030101999",
                                              "[DEBE-HABER]": "D"}))
    s.append(ins("TA_CUENTAS_COMPROBANTES", {"CODIGO": ra("FA"), "SECUENCIA": 2, "CUENTA": "4101",
                                              "[CUENTA-DESDE]": "", "[CUENTA-HASTA]": "", "[DEBE-HABER]": "H"}))
    s.append(ins("TA_CUENTAS_COMPROBANTES", {"CODIGO": ra("FC"), "SECUENCIA": 1, "CUENTA": "",
                                              "[CUENTA-DESDE]": "21010101001", "[CUENTA-HASTA]": "21010101999",
                                              "[DEBE-HABER]": "H"}))
    # Sub-journals and their voucher types.
    subd = [(VT, "Subdiario de Ventas", [("", "11030101001", "11030101999", "D"), ("4101", "", "", "H"),
                                         ("21040101", "", "", "H")], ["FA", "NC", "ND"]),
            (CP, "Subdiario de Compras", [("", "21010101001", "21010101999", "H"), ("11040101", "", "", "D"),
                                          ("1105", "", "", "D"), ("5202", "", "", "D")], ["FC"]),
            (CJ, "Subdiario de Caja", [("1101", "", "", "D"), ("1101", "", "", "H")], ["RC", "OP"])]
    for code, desc, rows, tcs in subd:
        for i, (cta, desde, hasta, dh) in enumerate(rows, 1):
            s.append(ins("MA_SUBDIARIOS", {"CODIGO": code, "SECUENCIA": i, "DESCRIPCION": desc,
                                           "CUENTA": cta, "[CUENTA-DESDE]": desde,
                                           "[CUENTA-HASTA]": hasta, "[DEBE-HABER]": dh}))
        for tc in tcs:
            s.append(ins("MA_SUBDIARIOSCOMPROBANTES", {"SUBDIARIO": code, "TC": tc}))
    for m in range(1, 4):
        last = (datetime.date(2024, m + 1, 1) - datetime.timedelta(days=1))
        s.append(ins("MV_CONTROL_AS_RES", {"SUBDIARIO": VT, "PERIODO": "2", "ID": m,
                                           "Fecha_Desde": datetime.date(2024, m, 1),
                                           "Fecha_Hasta": last, "Anulado": 0}))
    # Journal lines and their cost-centre split.
    s += [ins("MV_ASIENTOS", r) for r in lines]
    s += [ins("MV_ASIENTOSCCOSTO", r) for r in lines_cc]
    for (cta, f), (de, ha) in sorted(diario.items()):
        s.append(ins("AC_CUENTASDIARIO", {"CUENTA": cta, "FECHA": f, "DEBE": round(de, 2), "HABER": round(ha, 2)}))
    for (cta, cc, f), (de, ha) in sorted(diario_cc.items()):
        s.append(ins("AC_CUENTASDIARIO_CCOSTO", {"CUENTA": cta, "CCOSTO": cc, "FECHA": f,
                                                 "DEBE": round(de, 2), "HABER": round(ha, 2)}))
    # Fixed assets, adjustment indexes, quotations, copy-book titles.
    bienes = [(1, "Camioneta Ford Ranger", "12010103", datetime.date(2022, 3, 10), 4200000.0, 5),
              (2, "Servidor Dell PowerEdge", "12010106", datetime.date(2024, 1, 2), 950000.0, 3),
              (3, "Estanterías Depósito Central", "12010104", datetime.date(2021, 6, 1), 380000.0, 10)]
    for c, desc, cta, f, v, vida in bienes:
        s.append(ins("MA_BIENES", {"CODIGO": c, "DESCRIPCION": desc, "CUENTA": cta, "FECHA_ALTA": f,
                                   "VALOR_ORIGEN": v, "VIDA_UTIL": vida}))
    s.append(ins("MA_BIENES_novedades", {"CODIGO": 1, "ID": 1, "FECHA": datetime.date(2023, 5, 4),
                                         "DESCRIPCION": "Cambio de neumáticos", "IMPORTE": 320000.0}))
    s.append(ins("MA_BIENES_novedades", {"CODIGO": 1, "ID": 2, "FECHA": datetime.date(2024, 2, 9),
                                         "DESCRIPCION": "Service 100.000 km", "IMPORTE": 185000.0}))
    idx = 1000.0
    for y in (2023, 2024):
        for m in range(1, 13):
            idx = round(idx * (1.06 if y == 2023 else 1.08 if m < 6 else 1.035), 4)
            s.append(ins("MA_INDAJUSTE", {"[AÑO]": y, "MES": m, "INDICE1": idx,
                                          "INDICE2": round(idx * 1.07, 4),
                                          "INDICE3": round(idx * 0.93, 4), "INDICE4": round(idx * 1.01, 4)}))
    rate = 180.0
    for i, (y, m) in enumerate([(y, m) for y in (2023, 2024) for m in range(1, 13)], 1):
        rate = round(rate * (1.09 if y == 2023 else 1.02), 2)
        s.append(ins("TA_COTIZACION", {"ID": i, "FECHA_HORA": datetime.datetime(y, m, 1, 10, 0, 0),
                                       "MONEDA1": 1.0, "MONEDA2": rate}))
    s.append(ins("TA_TITCOPIADORES", {"CODIGO": "VTAS", "DESCRIPCION": "Copiador de Ventas",
                                      "Desde": "41010101", "Hasta": "41010202"}))
    s.append(ins("TA_TITCOPIADORES", {"CODIGO": "GAST", "DESCRIPCION": "Copiador de Gastos",
                                      "Desde": "52010101", "Hasta": "52030104"}))
    # Additional-data ranges and their views.
    s.append(ins("TA_RANGOS_DATOS_ADIC", {"DESCRIPCION": "Clientes", "[CUENTA-DESDE]": "11030101001",
                                          "[CUENTA-HASTA]": "11030101999", "Vista": "CLIENTES",
                                          "PideVencimiento": 1}))
    s.append(ins("TA_RANGOS_DATOS_ADIC", {"DESCRIPCION": "Proveedores", "[CUENTA-DESDE]": "21010101001",
                                          "[CUENTA-HASTA]": "21010101999", "Vista": "PROVEEDORES",
                                          "PideVencimiento": 1}))
    for campo in ("Condición de Compra Venta", "Limite de Crédito", "Categoría"):
        s.append(ins("TA_VISTAS", {"NOMBRE": "CLIENTES", "Campo": campo, "TipoVista": "CL"}))
    s.append(ins("TA_VISTAS", {"NOMBRE": "PROVEEDORES", "Campo": "Condición de Compra Venta",
                               "TipoVista": "PR"}))
    # Cash-flow structure.
    s.append(ins("[MA_CASH-FLOW]", {"CODIGO": "CF01", "DESCRIPCION": "Flujo de Efectivo Operativo"}))
    s.append(ins("[MA_CASH-FLOW]", {"CODIGO": "CF02", "DESCRIPCION": "Flujo de Efectivo de Inversión"}))
    for g in ("Cobranzas", "Pagos a Proveedores", "Sueldos"):
        s.append(ins("[MA_CASH-GRUPO]", {"CODIGO_CASH": "CF01", "NOMBRE": g}))
    s.append(ins("[MA_CASH-GRUPO]", {"CODIGO_CASH": "CF02", "NOMBRE": "Compras de Bienes de Uso"}))
    s.append(ins("[MA_CASH-DETALLE]", {"CODIGO_CASH": "CF01", "CUENTA": "41010101",
                                       "NOMBRE_GRUPO": "Cobranzas", "NOMBRE_SUBGRUPO": "Ventas"}))
    s.append(ins("[MA_CASH-DETALLE]", {"CODIGO_CASH": "CF01", "CUENTA": "52020101",
                                       "NOMBRE_GRUPO": "Sueldos", "NOMBRE_SUBGRUPO": "Administración"}))
    s.append(ins("MA_CASH_CTAS_PRINCIPALES", {"CODIGO_CASH": "CF01", "CUENTA": "11010201"}))
    # Points of sale that receive the master-row changes.
    s.append(ins("V_TA_TPV", {"CODIGO": ra("1"), "DESCRIPCION": "Punto de Venta Centro",
                              "Server": "EMBEBIDO", "DBName": "DEMO_PV1", "Usuario": "demo",
                              "PassWord": "", "INTERNET": 0, "BAJA": 0, "OL_ExceptoArticulos": 0,
                              "OL_ExceptoPrecios": 0, "OL_ExceptoCuentas": 0, "OL_ExceptoTablas": 0,
                              "CONECTADO": 0}))
    s.append(ins("V_TA_TPV", {"CODIGO": ra("2"), "DESCRIPCION": "Punto de Venta Rosario",
                              "Server": "PV2/EMBEBIDO", "DBName": "DEMO_PV2", "Usuario": "demo",
                              "PassWord": "", "INTERNET": 0, "BAJA": 0, "OL_ExceptoArticulos": 0,
                              "OL_ExceptoPrecios": 0, "OL_ExceptoCuentas": 0, "OL_ExceptoTablas": 0,
                              "CONECTADO": 0}))
    s.append(ins("V_TA_TPV", {"CODIGO": ra("3"), "DESCRIPCION": "Punto de Venta Web (baja)",
                              "Server": "EMBEBIDO", "DBName": "DEMO_PV3", "Usuario": "demo",
                              "PassWord": "", "INTERNET": 1, "BAJA": 1, "CONECTADO": 0}))
    # A sample of vouchers, applications and stock.
    s.append(ins("V_MV_CPTE", {"TC": ra("FA"), "IDCOMPROBANTE": "000100000001A", "IDCOMPLEMENTO": 0,
                               "FECHA": datetime.date(2023, 1, 15), "CUENTA": clientes[1], "TOTAL": 514250.0}))
    s.append(ins("C_MV_CPTE", {"TC": ra("FC"), "IDCOMPROBANTE": "000200004512A", "CUENTA": proveedores[3],
                               "FECHA": datetime.date(2023, 2, 10), "TOTAL": 121000.0}))
    s.append(ins("MV_APLICACION", {"CUENTA": clientes[1], "TC": ra("RC"), "SUCURSAL": "0001",
                                   "NUMERO": "00000001", "LETRA": "X", "TCO_ORIGEN": ra("FA"),
                                   "SUCURSAL_ORIGEN": "0001", "NUMERO_ORIGEN": "00000001",
                                   "LETRA_ORIGEN": "A", "IDCOMPROBANTE_ORIGEN": "000100000001A",
                                   "IMPORTE": 200000.0, "FECHA": datetime.date(2024, 1, 20)}))
    s.append(ins("V_MV_STOCK", {"TC": ra("FA"), "IDCOMPROBANTE": "000100000001A", "IDCOMPLEMENTO": 0,
                                "SECUENCIA": 1, "FECHA": datetime.date(2023, 1, 15),
                                "IDARTICULO": "ART-0001", "DESCRIPCION": "Yerba Mate 1 kg",
                                "IDUNIDAD": ra("UN"), "CANTIDAD": -24.0, "CANTIDADUD": -24.0,
                                "IdDeposito": ra("1"), "Anulado": 0}))
    s += lookup_stmts()
    return s


# Code tables of the look-up control: (table, key column, description column, rows).
lookup_tables = [
    ("TA_CLASIFICACIONES", "CODIGO", "DESCRIPCION", [("1", "Clientes Mayoristas"), ("2", "Clientes Minoristas")]),
    ("TA_TIPOVEHICULO", "CODIGO", "DESCRIPCION", [("1", "Automóvil"), ("2", "Utilitario"), ("3", "Camión")]),
    ("TA_MARCAVEHICULO", "CODIGO", "DESCRIPCION", [("1", "Ford"), ("2", "Renault"), ("3", "Toyota")]),
    ("TA_TIPICOS", "CODIGO", "DESCRIPCION", [("1", "Textos de Factura"), ("2", "Leyendas de Remito")]),
    ("TA_RUBROS", "IDRubro", "DESCRIPCION", [("1", "Almacén"), ("2", "Limpieza")]),
    ("TA_TIPOARTICULO", "IDTIPO", "DESCRIPCION", [("1", "Mercadería de Reventa"), ("2", "Insumos")]),
    ("TA_MOTIVOSTOCK", "IDMotivoStock", "DESCRIPCION", [("1", "Ajuste de Inventario"), ("2", "Rotura")]),
    ("TA_DEPOSITO", "IDDeposito", "DESCRIPCION", [("1", "Depósito Central")]),
    ("TA_CATEGORIA", "IDCategoria", "DESCRIPCION", [("A", "Categoría A"), ("B", "Categoría B")]),
    ("TA_CPTE", "CODIGO", "DESCRIPCION", [("FA", "Factura"), ("RC", "Recibo")]),
    ("V_TA_DESTINO", "IDDestino", "DESCRIPCION", [("1", "Consumo Interno"), ("2", "Reventa")]),
    ("V_TA_ORIGEN", "IDOrigen", "DESCRIPCION", [("1", "Nacional"), ("2", "Importado")]),
    ("V_TA_MOTIVOSTOCK", "IDMotivoStock", "DESCRIPCION", [("1", "Ajuste de Inventario"), ("2", "Vencimiento")]),
    ("V_TA_RUBROS", "IDRubro", "DESCRIPCION", [("1", "Almacén"), ("2", "Bebidas"), ("3", "Limpieza")]),
    ("V_TA_TIPOARTICULO", "IDTIPO", "DESCRIPCION", [("1", "Producto Terminado"), ("2", "Materia Prima")]),
    ("V_TA_UNIDAD", "IDUnidad", "DESCRIPCION", [("UN", "Unidad"), ("KG", "Kilogramo"), ("LT", "Litro"),
                                                 ("MT", "Metro")]),
    ("V_TA_TAREAS", "IDTarea", "DESCRIPCION", [("1", "Cambio de Aceite"), ("2", "Alineación y Balanceo")]),
    ("V_TA_TECNICOS", "IDTecnico", "NOMBRE", [("1", "Jorge Paz"), ("2", "Raúl Medina")]),
    ("V_TA_STATUS", "CODIGO", "DESCRIPCION", [("1", "Pendiente"), ("2", "Terminado")]),
    ("V_TA_TIPOACEITES", "CODIGO", "DESCRIPCION", [("1", "Mineral"), ("2", "Sintético")]),
    ("V_TA_PERCEPCION", "IDPERCEPCION", "DESCRIPCION", [("1", "Percepción IVA RG 2408"),
                                                         ("2", "Percepción IIBB Buenos Aires")]),
    ("V_TA_RETENCIONES", "IDRETENCION", "DESCRIPCION", [("1", "Retención Ganancias RG 830"),
                                                         ("2", "Retención IVA RG 2854")]),
    ("V_TA_POLITICAPRECIOS", "CODIGO", "DESCRIPCION", [("1", "Precio de Lista"), ("2", "Precio Mayorista")]),
    ("V_TA_CATEGORIAARTICULO", "IDCATEGORIA", "DESCRIPCION", [("1", "Primera Marca"), ("2", "Segunda Marca")]),
    ("V_TA_MOTIVOS", "CODIGO", "DESCRIPCION", [("1", "Devolución"), ("2", "Bonificación")]),
    ("P_TA_ESTADOCIVIL", "IDEstadoCivil", "Descripcion", [("1", "Soltero"), ("2", "Casado")]),
    ("P_TA_PARENTESCO", "IDParentesco", "Descripcion", [("1", "Cónyuge"), ("2", "Hijo")]),
    ("P_TA_ESTADOPOSTULANTE", "IDESTADOPOSTULANTE", "Descripcion", [("1", "Entrevistado"), ("2", "Contratado")]),
    ("P_TA_TITULOS", "IDTITULO", "Descripcion", [("1", "Contador Público"), ("2", "Técnico")]),
    ("P_TA_IDIOMAS", "IDIDIOMA", "Descripcion", [("1", "Inglés"), ("2", "Portugués")]),
    ("P_TA_AREAS", "IDAreas", "Descripcion", [("1", "Administración"), ("2", "Ventas")]),
    ("P_TA_ESTADOBUSQUEDA", "IDEstadoBusqueda", "Descripcion", [("1", "Abierta"), ("2", "Cerrada")]),
    ("P_TA_GRUPOS", "IDGrupo", "Descripcion", [("1", "Mensualizados"), ("2", "Jornalizados")]),
    ("P_TA_MOTIVOEGRESO", "IDMotivoEgreso", "Descripcion", [("1", "Renuncia"), ("2", "Jubilación")]),
    ("P_TA_OBRASOCIAL", "IDObraSocial", "Descripcion", [("1", "OSECAC"), ("2", "OSDE")]),
    ("P_TA_ZONARESIDENCIA", "IDZONARESIDENCIA", "Descripcion", [("1", "Capital Federal"), ("2", "Gran Buenos Aires")]),
    ("P_TA_FORMASDEPAGO", "IDFormasDePago", "Descripcion", [("1", "Depósito en Cuenta"), ("2", "Cheque")]),
    ("P_TA_CENTROMEDICO", "IDCentroMedico", "Descripcion", [("1", "Consultorio Central")]),
    ("P_TA_CATEGORIZACION", "IDCategorizacion", "Descripcion", [("1", "Administrativo A"), ("2", "Vendedor B")]),
    ("P_TA_CONOCIMIENTOS", "IDCONOCIMIENTO", "Descripcion", [("1", "Planillas de Cálculo"), ("2", "Contabilidad")]),
    ("P_TA_NIVELESTUDIO", "IDNIVELESTUDIO", "Descripcion", [("1", "Secundario"), ("2", "Universitario")]),
    ("P_TA_FUNCIONES", "IDFunciones", "Descripcion", [("1", "Liquidación de Sueldos"), ("2", "Cobranzas")]),
]
input_common = ["Repuestos", "Servicios", "Otros", "V_DFI_CTAVTA", "V_DFI_IMPINT", "V_DFI_PERCIB",
                "V_DFI_PERCIVA", "V_DFI_PERCGAN", "V_DFI_DESCUENTO", "C_CFI_CTACPRA", "C_CFI_IMPINT",
                "C_CFI_PERCIB", "C_CFI_PERCIVA", "C_CFI_PERCGAN", "C_CFI_DESCUENTO", "PG_DESCUENTO",
                "PG_RETGAN", "PG_RETIB", "PG_RETIVA", "PG_ANTICIPOS", "CB_DESCUENTO", "CB_RETGAN",
                "CB_RETIB", "CB_RETIVA", "CB_ANTICIPOS"]


def lookup_stmts():
    """What the look-up control reads and writes: code tables, maintenances, reasons' input
    settings, articles with a price list, models, customers and suppliers with their salesman,
    the add rights of the demo users."""
    s = []
    for tabla, key, desc, rows in lookup_tables:
        s += [ins(tabla, {key: ra(k), desc: v}) for k, v in rows]
    s += [ins("V_MA_MANTENIMIENTOS", {"CODIGO": ra(k, 25), "DESCRIPCION": v, "CUENTA": c})
          for k, v, c in [("1", "Service 10.000 km", ""), ("2", "Service 20.000 km", "")]]
    postables = [a["CODIGO"] for a in accounts if not a["TITULO"]]
    venta = next(c for c in postables if c.startswith("4"))
    compra = next(c for c in postables if c.startswith("5"))
    for tabla, key, motivo, cuenta, last in [
            ("V_TA_INPUT_VENTAS", "IdMotivoVta", "1", venta,
             ["DFI_IVARI", "DFI_IVARNI", "COSTO_MERCADERIA", "V_DFI_IMPITC"]),
            ("V_TA_INPUT_COMPRAS", "IdMotivoCpra", "1", compra,
             ["CFI_IVARI", "CFI_IVARNI", "C_CFI_IMPITC", "CFI_IVARI1", "CFI_IVARI2"])]:
        for cond in ["1", "4", "5"]:
            row = {key: ra(motivo), "CondIva": ra(cond)}
            for c in input_common + last:
                row[c] = cuenta if c in ("V_DFI_CTAVTA", "C_CFI_CTACPRA") else None
            row["Repuestos"] = "0"
            row["Servicios"] = "0"
            row["Otros"] = "1"
            s.append(ins(tabla, row))
    articulos = [("ART-0001", "Yerba Mate 1 kg", 0), ("ART-0002", "Azúcar 1 kg", 0),
                 ("ART-0003", "Aceite de Girasol 1,5 l", 0), ("ART-0004", "Yerba Mate 500 g", 1),
                 ("ART-0005", "Detergente 750 ml", 0)]
    s += [ins("V_MA_ARTICULOS", {"IDARTICULO": k, "DESCRIPCION": v, "SUSPENDIDO": b})
          for k, v, b in articulos]
    s += [ins("V_MA_PRECIOS", {"IDARTICULO": k, "IDLISTA": ra("1"), "PRECIO": p})
          for k, p in [("ART-0001", 2500.0), ("ART-0002", 1200.0), ("ART-0004", 1400.0)]]
    s += [ins("MA_MODELOS", {"ID": i + 1, "NOMBRE": n, "MARCA": m})
          for i, (n, m) in enumerate([("Ranger", "Ford"), ("Kangoo", "Renault"), ("Hilux", "Toyota"),
                                      ("Ranger", "Ford"), ("Kangoo Express", "Renault")])]
    s += [ins("VT_CLIENTES", {"Codigo": k, "Razon_Social": v, "Dada_De_Baja": b, "IDVENDEDOR": ra(vd)})
          for k, v, b, vd in [("000001", "Almacén Don Pedro S.R.L.", 0, "1"),
                              ("000002", "Supermercado La Esquina S.A.", 0, "2"),
                              ("000003", "Distribuidora del Sur S.A.", 0, "2"),
                              ("000004", "Kiosco El Paso (baja)", 1, "1")]]
    s += [ins("VT_PROVEEDORES", {"Codigo": k, "Razon_Social": v, "Dada_De_Baja": 0, "IDVENDEDOR": None})
          for k, v in [("000001", "Molinos del Litoral S.A."), ("000002", "Envases Rosario S.R.L.")]]
    s.append("UPDATE TA_USUARIOS SET IdVendedor = '   2' WHERE NOMBRE = 'VENDEDOR'")
    for usuario, tareas_alta in [("demo", ["D010301", "D010160", "D010180"]),
                                 ("CONTADOR", ["D010301"])]:
        s += [ins("TA_TAREAS", {"USUARIO": usuario, "SISTEMA": "VENTAS", "TAREA": t})
              for t in tareas_alta]
    return s


def pos_stmts():
    """A point of sale or the group starts with the masters the company sends it."""
    s = []
    s.append(ins("TA_CONFIGURACION", {"CLAVE": "NOMBRE", "VALOR": "DEMO S.A.", "Grupo": "DATOS",
                                      "PoliticaNegocio": 0}))
    for k, w in zip(["DIGITOS_CAPITULO", "DIGITOS_SUBCAPITULO", "DIGITOS_RUBRO",
                     "DIGITOS_SUBRUBRO", "DIGITOS_CUENTA", "DIGITOS_SUBCUENTA"], LEVELS):
        s.append(ins("TA_CONFIGURACION", {"CLAVE": k, "VALOR": str(w), "Grupo": "PLANCUENTAS",
                                          "PoliticaNegocio": 0}))
    s += [ins("TA_USUARIOS", r) for r in users]
    s += [ins("TA_MONEDAS", r) for r in monedas]
    s += [ins("TA_CCOSTO", {"CODIGO": ra(k), "DESCRIPCION": v, "Titulo": 0}) for k, v in ccostos]
    # The accounts down to the fifth level; the sixth level arrives by replication.
    s += [ins("PLANOR", r) for r in accounts if len(r["CODIGO"]) <= 8]
    return s


def large_stmts():
    """Settings, users and fiscal years of the large generated company; its accounts and
    journal lines are written by the generator."""
    s = []
    s += [ins("TA_CONFIGURACION", r) for r in cfg if not r["CLAVE"].startswith("GRP_")
          and not r["CLAVE"].startswith("CTA_RET_OTRA_")]
    s.append(ins("TA_CONFIGURACION", {"CLAVE": "GRP_Deshabilitado", "VALOR": "1",
                                      "Grupo": "GRUPOEMPRESA", "PoliticaNegocio": 0}))
    s += [ins("TA_USUARIOS", r) for r in users]
    s += [ins("TA_MENU", r) for r in menus]
    s += [ins("TA_TAREAS", r) for r in tareas]
    s += [ins("TA_MONEDAS", r) for r in monedas]
    s += [ins("TA_CCOSTO", {"CODIGO": ra(k), "DESCRIPCION": v, "Titulo": 0}) for k, v in ccostos]
    s.append(ins("MV_EJERCICIOS", {"PERIODO": 1, "Descripcion": "Ejercicio 2023",
                                   "[Fecha Desde]": datetime.date(2023, 1, 1),
                                   "[fecha hasta]": datetime.date(2023, 12, 31),
                                   "Cerrado": 1, "Cancelacion": 1, "Cierre": 1}))
    s.append(ins("MV_EJERCICIOS", {"PERIODO": 2, "Descripcion": "Ejercicio 2024",
                                   "[Fecha Desde]": datetime.date(2024, 1, 1),
                                   "[fecha hasta]": datetime.date(2024, 12, 31),
                                   "Cerrado": 0, "Cancelacion": 0, "Cierre": 0}))
    return s


if __name__ == "__main__":
    write(os.path.join(HERE, "large.sql"),
          HEADER.replace('Demo company "DEMO"', 'Settings of the large generated company'),
          large_stmts())
    write(os.path.join(HERE, "company.sql"), HEADER, company_stmts())
    write(os.path.join(HERE, "pos.sql"),
          HEADER.replace('Demo company "DEMO"', 'Point-of-sale and group databases of "DEMO"'),
          pos_stmts())
    write(os.path.join(HERE, "statistics.sql"),
          HEADER.replace('Demo company "DEMO"', 'Statistics database "QV_ESTADISTICAS"'),
          [ins("TA_CONFIGURACION", {"CLAVE": "TIMEOUT", "VALOR": "30", "Grupo": "BaseDeDatos",
                                    "PoliticaNegocio": 0}),
           ins("TA_CONFIGURACION", {"CLAVE": "THEME", "VALOR": "1", "Grupo": "Estilo",
                                    "PoliticaNegocio": 0})])
    levels = {}
    for r in accounts:
        levels[len(r["CODIGO"])] = levels.get(len(r["CODIGO"]), 0) + 1
    print("accounts", len(accounts), levels, "lines", len(lines), "cc", len(lines_cc))
