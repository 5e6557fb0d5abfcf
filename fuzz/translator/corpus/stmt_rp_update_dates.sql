UPDATE MV_EJERCICIOS SET [fecha hasta]='31/12/2023 00:00:00'  , Descripcion='Ejercicio 2023'  WHERE PERIODO = 1
