#!/usr/bin/python3
"""A subscriber as a lab writes one: paho-mqtt, QoS 1, a persistent session.

paho_subscriber.py HOST PORT PREFIX CLIENT_ID
Prints "subscribed" once the subscription is granted, then, per message on PREFIX/samples,
its sequence number, and per message on PREFIX/status, "status " and its text.
"""
import json
import sys

import paho.mqtt.client as mqtt

host, port, prefix, client_id = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
sys.stdout.reconfigure(line_buffering=True)


def on_connect(client, userdata, flags, rc):
    if rc != 0:
        sys.exit(f"refused: {mqtt.connack_string(rc)}")
    client.subscribe(prefix + "/#", qos=1)


def on_subscribe(client, userdata, mid, granted_qos):
    print("subscribed")


def on_message(client, userdata, message):
    if message.topic == prefix + "/samples":
        print(json.loads(message.payload)["sequence"])
    elif message.topic == prefix + "/status":
        print("status", message.payload.decode())


client = mqtt.Client(client_id=client_id, clean_session=False)
client.on_connect = on_connect
client.on_subscribe = on_subscribe
client.on_message = on_message
client.connect(host, port)
client.loop_forever()
